#pragma once
// The pause menu: a full-window overlay with five ways out of the running game.
//
// What: `ensure_pause_menu` spawns the overlay while `HudFlags::paused` is set and removes it
// when it is cleared; `pause_menu_system` acts on its buttons (resume, characters, settings,
// log out, quit).
// Not: pausing anything. The world, the network and the rest of the HUD keep running behind it,
// and the overlay stops no keys; only the pointer stops at it (no click reaches the world).
// Use: run both systems every frame in the game state; Escape toggles the flag elsewhere.

#include "engine/ecs/world.hpp"

#include <cstdint>

namespace client::ui::hud::pause {

// The overlay's root node.
struct PauseRoot {};

// What a pause menu button does.
enum class PauseAction : std::uint8_t {
    Resume = 0,
    Characters = 1,
    LogOut = 2,
    Settings = 3,
    Quit = 4,
};

// Spawns or removes the overlay to match `HudFlags::paused`.
void ensure_pause_menu(engine::World& world);
// Acts on the buttons pressed in this frame.
void pause_menu_system(engine::World& world);

} // namespace client::ui::hud::pause
