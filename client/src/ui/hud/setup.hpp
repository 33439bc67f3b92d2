#pragma once
// HUD set-up and hotkeys.
//
// What: `setup_hud` builds the fixed HUD tree (plates, chat log panel, chat bar, circle buttons,
// FPS text, "Admin" button, tooltip) on every entry into the game; `teardown_hud` resets the
// HUD's state on leaving it; `hud_input_system` handles the circle buttons, opening a vendor
// from a picked NPC, and the I, E and Escape hotkeys; `apply_icon_paths` loads the circle
// buttons' icons. Not here: what the plates, chat, windows and slots do with their nodes.
// Use: `HudPlugin` registers these; the tree goes with the world's `GameEntity` teardown.

#include "engine/ecs/world.hpp"

#include <cstdint>
#include <string>

namespace client::ui::hud::setup {

// The HUD's root node.
struct HudRoot {};
// 0 toggles the inventory window, 1 the player window.
struct CircleButton {
    std::uint8_t value = 0;
};
// Asset path of an image still to be loaded into the node's image.
struct IconPath {
    std::string path;
};

// Spawns a fresh HUD tree under a `HudRoot` marked `GameEntity`.
void setup_hud(engine::World& world);
// Closes every panel and clears the held item, labels, chat log, target, keyboard capture,
// focus and the catalogue's state; FPS mode, dragging and hover are kept.
void teardown_hud(engine::World& world);
// Circle buttons, vendor opening from this frame's pick, then the hotkeys unless captured.
void hud_input_system(engine::World& world);
// Starts loading each `IconPath` into its image node while it still shows the default image.
void apply_icon_paths(engine::World& world);

// Ground distance within which a picked NPC opens its vendor window.
inline constexpr float vendor_open_range = 10.0f;

} // namespace client::ui::hud::setup
