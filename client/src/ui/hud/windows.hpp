#pragma once
// HUD windows: the movable frame shared by the inventory, player, vendor and catalogue windows.
//
// What: `spawn_window` builds a frame (title bar with title and "x", empty body);
// `ensure_windows` opens and closes the inventory, player and vendor windows to match
// `HudFlags`, closes the vendor when the own character walks out of range, and rebuilds open
// bodies after each `PlayerData`; `window_drag_system` drags windows by their title bars;
// `window_close_system` handles the "x" buttons. Not here: the bodies' content (slots) and the
// catalogue window's opening (admin).
// Use: `HudPlugin` registers the systems; the catalogue calls `spawn_window` itself.

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>

namespace client::ui::hud::windows {

enum class WindowKind : std::uint8_t { Inventory = 0, Player = 1, Vendor = 2, Admin = 3 };

// On a window's root node: its body node and its kind.
struct GameWindow {
    engine::Entity body;
    WindowKind kind = WindowKind::Inventory;
};

// On a title bar: the window it moves.
struct DragHandle {
    engine::Entity window;
};

// On an "x" button: the kind of window it closes.
struct WindowCloseButton {
    WindowKind kind = WindowKind::Inventory;
};

// The window being dragged and the cursor's offset from its top-left corner, logical px.
struct Dragging {
    std::optional<std::pair<engine::Entity, glm::vec2>> value;
};

// Where a kind of window opens, in logical px.
struct WindowPlacement {
    float left = 0.0f;
    float top = 0.0f;
};

// The opening position of each kind.
WindowPlacement window_placement(WindowKind kind);

// Spawns one window of `kind` with its title bar and an empty body.
void spawn_window(engine::Commands& cmd, WindowKind kind, std::string_view title, float width);
// Opens, closes and refills the inventory, player and vendor windows; every frame in the game.
void ensure_windows(engine::World& world);
// Drags a window while its title bar is pressed and the left button held.
void window_drag_system(engine::World& world);
// Clears the flag of the window whose "x" was pressed this frame.
void window_close_system(engine::World& world);

} // namespace client::ui::hud::windows
