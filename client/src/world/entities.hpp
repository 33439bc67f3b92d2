#pragma once
// World entities that follow the server's snapshot.
//
// What: the components of world entities (identity, server position and facing, walking mark,
// seat, the own-character marker, and the animation clips and control state of animated
// models); `sync_entities` keeps one entity per character, mob and NPC of `WorldState`'s
// snapshot (spawning its model, handing it the new server position and facing, keeping the
// walking mark, despawning what left the snapshot); `lerp_to_target` glides each entity towards
// its server position and facing. The client never moves an entity ahead of the server.
// Not here: animation (anim.hpp), the camera and input (camera.hpp, input.hpp).
// Use: both systems run every frame in the game state; other modules find entities by
// `EntityId` and read their server position from `RenderTarget`.

#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace client::world::entities {

// Identity of a world entity; compared and hashed by variant and payload.
struct EntityId {
    // A character, by its snapshot key.
    struct Player {
        std::string key;
        bool operator==(const Player&) const = default;
    };
    // A mob, by its snapshot id.
    struct Mob {
        std::uint32_t id = 0;
        bool operator==(const Mob&) const = default;
    };
    // An NPC, by its snapshot key.
    struct Npc {
        std::string key;
        bool operator==(const Npc&) const = default;
    };

    std::variant<Player, Mob, Npc> value;

    bool operator==(const EntityId&) const = default;
};

// The entity's latest server position on the ground.
struct RenderTarget {
    glm::vec3 position{0.0f};
};

// The entity's latest server facing in radians, as received.
struct YawTarget {
    float value = 0.0f;
};

// Walking mark of characters and mobs.
struct Moving {
    float since = 0.0f;
    bool moving = false;
};

// A character's seated flag.
struct Seated {
    bool value = false;
};

// Marks the own character.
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
    std::size_t operator()(const client::world::entities::EntityId& id) const noexcept {
        const std::size_t h = std::visit(
            [](const auto& v) -> std::size_t {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, client::world::entities::EntityId::Mob>)
                    return std::hash<std::uint32_t>{}(v.id);
                else
                    return std::hash<std::string>{}(v.key);
            },
            id.value);
        return h * 31u + id.value.index();
    }
};

namespace client::world::anim {

// A model's clips in slot order: walk, attack, idle, sit.
struct AnimClips {
    std::array<engine::Handle<engine::AnimationClip>, 4> clips{};
};

// Animation control state of one animated model.
struct AnimCtl {
    std::optional<std::uint32_t> walk_node;
    std::optional<std::uint32_t> attack_node;
    std::optional<std::uint32_t> idle_node;
    std::optional<std::uint32_t> sit_node;
    std::optional<engine::Entity> player;
    float attack_end = 0.0f;
    bool attack_pending = false;
    // 0 none, 1 idle, 2 walk, 3 attack, 4 sit.
    std::uint8_t state = 0;
};

} // namespace client::world::anim
