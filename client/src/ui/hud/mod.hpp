#pragma once
// The in-game HUD.
//
// What: `HudPlugin` creates the HUD's resources, builds the HUD tree on entering the game and
// resets the HUD on leaving it, and registers every HUD system (hotkeys, plates, chat,
// windows, slots, pause menu, mob catalogue) to run only in the game state. `ui_hover_system`
// keeps `UiHovered` true while the pointer is over a node marked `BlocksClicks`.
// Use: start-up adds the plugin after the world plugin; mark HUD panels with `BlocksClicks`.

#include "engine/app/app.hpp"

namespace client::ui::hud {

struct HudPlugin {
    void build(engine::App& app) const;
};

// Sets `UiHovered` when any `BlocksClicks` node is hovered or pressed; written every frame.
void ui_hover_system(engine::World& world);

} // namespace client::ui::hud
