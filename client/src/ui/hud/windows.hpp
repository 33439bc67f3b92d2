#pragma once
// HUD windows: the shared frame (title bar with title and close button, empty body).

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

#include <cstdint>
#include <string_view>

namespace client::ui::hud::windows {

enum class WindowKind : std::uint8_t { Inventory = 0, Player = 1, Vendor = 2, Admin = 3 };

// On a window's root node: its body node and kind. A null body is the placeholder of a window
// whose spawn has not been applied yet.
struct GameWindow {
    engine::Entity body;
    WindowKind kind = WindowKind::Inventory;
};

// On a title bar: the window it moves.
struct DragHandle {
    engine::Entity window;
};

// On a close button: the kind of its window.
struct WindowCloseButton {
    WindowKind kind = WindowKind::Inventory;
};

// Spawns one window of `kind` at its kind's place, `width` logical pixels wide.
void spawn_window(engine::Commands& commands, WindowKind kind, std::string_view title, float width);

} // namespace client::ui::hud::windows
