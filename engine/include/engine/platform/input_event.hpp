#pragma once

#include "engine/platform/key_code.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "engine/platform/mouse_wheel.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace engine {

// A mouse button went down or up.
struct MouseButtonEvent {
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Pressed;
};

// The cursor moved inside the window; position in physical pixels.
struct CursorMoved {
    glm::vec2 physical_position{0.0f};
};

// The cursor left the window.
struct CursorLeft {};

// The window gained or lost keyboard focus.
struct FocusChanged {
    bool focused = false;
};

// The window's drawable size or display scale changed.
struct WindowResized {
    std::uint32_t physical_width = 0;
    std::uint32_t physical_height = 0;
    float base_scale_factor = 1.0f;
};

// The user asked to close the window.
struct CloseRequested {};

// What a backend reports; both backends produce the same stream for the same user actions.
using InputEvent = std::variant<KeyboardInput, MouseButtonEvent, CursorMoved, CursorLeft,
                                MouseWheel, FocusChanged, WindowResized, CloseRequested>;

using InputEvents = std::vector<InputEvent>;

} // namespace engine
