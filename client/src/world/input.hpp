#pragma once
// Hand-over resources of the world input: the last movement direction sent, whether a HUD text
// input owns the keyboard, and this frame's pick.

#include "proto/vec2.hpp"
#include "world/entities.hpp"

#include <optional>

#include <glm/glm.hpp>

namespace client::world::input {

// The last direction sent to the server in a move request (y is the world z); (0, 0) when
// standing.
struct MoveInput {
    shared::proto::Vec2 value;
};

// True while a HUD text input (the chat bar) owns the keyboard.
struct KeyboardCaptured {
    bool value = false;
};

// The entity picked by this frame's click, if any.
struct PickResult {
    std::optional<entities::EntityId> entity;
    glm::vec2 pos{0.0f};
    bool missed = false;
};

} // namespace client::world::input
