#pragma once
// Hand-over resources of the world input: keyboard capture, the last movement sent and this
// frame's pick.

#include "world/entities.hpp"

#include <optional>

#include <glm/glm.hpp>

namespace client::world::input {

// True while a HUD text input owns the keyboard.
struct KeyboardCaptured {
    bool value = false;
};

// The last direction sent in a move request (y is the world z).
struct MoveInput {
    glm::vec2 value{0.0f};
};

// The entity picked by this frame's click, if any.
struct PickResult {
    std::optional<entities::EntityId> entity;
    glm::vec2 pos{0.0f};
    bool missed = false;
};

} // namespace client::world::input
