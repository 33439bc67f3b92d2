#pragma once
// Hand-over state of the world's input: the last movement direction sent, what this frame's
// click picked, and whether a HUD text input owns the keyboard.

#include "proto/vec2.hpp"
#include "world/entities.hpp"

#include <optional>

#include <glm/vec2.hpp>

namespace client::world::input {

// The last direction sent to the server in a move request; (0, 0) when standing.
struct MoveInput {
    shared::proto::Vec2 value;
};

// The entity picked by this frame's left click; cleared at the start of every pick.
struct PickResult {
    std::optional<entities::EntityId> entity;
    glm::vec2 pos{0.0f}; // picked entity's ground x and z; meaningful with an entity
    bool missed = false; // a click on the world found nothing
};

// True while a HUD text input (the chat bar) owns the keyboard.
struct KeyboardCaptured {
    bool value = false;
};

} // namespace client::world::input
