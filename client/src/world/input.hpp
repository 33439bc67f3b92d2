#pragma once
// Keyboard hand-over state of the world's input: the last movement direction sent and whether a
// HUD text input owns the keyboard.

#include "proto/vec2.hpp"

namespace client::world::input {

// The last direction sent to the server in a move request; (0, 0) when standing.
struct MoveInput {
    shared::proto::Vec2 value;
};

// True while a HUD text input (the chat bar) owns the keyboard.
struct KeyboardCaptured {
    bool value = false;
};

} // namespace client::world::input
