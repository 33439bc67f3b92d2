#pragma once
// World entities that follow the server's snapshot.
//
// What: `sync_entities` keeps one entity per character, mob and NPC of `WorldState`'s snapshot
// (spawning its model, handing it the new server position and facing, keeping the walking
// mark, despawning what left the snapshot); `lerp_to_target` glides each entity towards its
// server position and facing. The client never moves an entity ahead of the server.
// Not here: animation (anim.hpp), the camera and input (camera.hpp, input.hpp).
// Use: both systems run every frame in the game state; other modules find entities by
// `EntityId` and read their server position from `RenderTarget`.

#include "engine/ecs/world.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace client::world::entities {

// The identity of a world entity; a mob id never equals a character key.
struct EntityId {
    struct Player {
        std::string key; // the snapshot's character key
        bool operator==(const Player&) const = default;
    };
    struct Mob {
        std::uint32_t id = 0;
        bool operator==(const Mob&) const = default;
    };
    struct Npc {
        std::string key;
        bool operator==(const Npc&) const = default;
    };

    std::variant<Player, Mob, Npc> value;
    bool operator==(const EntityId&) const = default;

    static EntityId player(std::string key) { return {Player{std::move(key)}}; }
    static EntityId mob(std::uint32_t id) { return {Mob{id}}; }
    static EntityId npc(std::string key) { return {Npc{std::move(key)}}; }
};

// The latest server position, on the ground: (x, ground_height(x, z), z).
struct RenderTarget {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const RenderTarget&) const = default;
};

// The latest server facing in radians about the vertical axis, as received.
struct YawTarget {
    float yaw = 0.0f;
};

// Walking mark of characters and mobs.
struct Moving {
    float since = 0.0f; // seconds since the server position last changed
    bool moving = false;
};

// A character's seated flag.
struct Seated {
    bool seated = false;
};

// Marks the own character's entity.
struct LocalPlayer {};

// Matches the world entities to the snapshot: spawn, update, despawn.
void sync_entities(engine::World& world);

// The angle about the vertical axis of a rotation (its Y, X, Z decomposition's first angle).
float yaw_of(const glm::quat& q);

// Glides every world entity towards its server position and facing.
void lerp_to_target(engine::World& world);

} // namespace client::world::entities

template <>
struct std::hash<client::world::entities::EntityId> {
    std::size_t operator()(const client::world::entities::EntityId& id) const noexcept;
};
