#pragma once
// Which HUD panels are open.

#include <optional>
#include <string>

namespace client::ui::hud {

struct HudFlags {
    // Key of the NPC whose vendor window is open.
    std::optional<std::string> vendor;
    bool inventory_open = false;
    bool player_open = false;
    bool paused = false;
    bool chat_open = false;
    bool admin_open = false;
    bool operator==(const HudFlags&) const = default;
};

} // namespace client::ui::hud
