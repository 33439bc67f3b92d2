#pragma once
// The player's handle on the world: movement keys and click-to-target.
//
// What: the hand-over resources (the last movement direction sent, whether a HUD text input
// owns the keyboard, this frame's pick); `movement_input` turns the held movement keys into a
// ground direction and sends `ClientMessage::Move` only when it changes; `pick_system` turns a
// left click near an entity on screen into `CurrentTarget`, `PickResult` and
// `ClientMessage::SetTarget`.
// Not here: moving the own character (the server's snapshots do), clearing the target (HUD).
// Use: the HUD reads `PickResult` after `pick_system`; the chat bar sets `KeyboardCaptured`.

#include "engine/ecs/world.hpp"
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

// Farthest a click may land from an entity's projected point, in logical pixels (excluded).
inline constexpr float pick_radius = 48.0f;

// The ground direction for screen-aligned key axes x and z (each -1, 0 or 1): unit or zero.
shared::proto::Vec2 ground_direction(float x, float z);

// Sends `ClientMessage::Move` when the held keys' direction changes.
void movement_input(engine::World& world);

// Selects the entity nearest a left click on the world.
void pick_system(engine::World& world);

} // namespace client::world::input
