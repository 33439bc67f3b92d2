#pragma once

#include "engine/platform/button_input.hpp"
#include "engine/platform/input_event.hpp"
#include "engine/platform/window.hpp"

#include <vector>

namespace engine {

// One frame's worth of input as systems read it: held keys and buttons with their
// just-pressed/just-released sets, and the frame's keyboard and wheel messages.
struct FrameInput {
    ButtonInput<KeyCode> keys;
    ButtonInput<MouseButton> mouse_buttons;
    std::vector<KeyboardInput> keyboard;
    std::vector<MouseWheel> wheel;
    bool close_requested = false;
};

// Starts a new frame: clears the just-pressed/just-released sets and the frame's messages.
void begin_input_frame(FrameInput& input);

// Applies one frame's backend events, in order, to the input state and the window (cursor,
// focus, size). Focus loss releases every held key and button, since their releases will
// never reach this window.
void apply_input_events(const InputEvents& events, FrameInput& input, Window& window);

} // namespace engine
