#pragma once
// The world entities' components: identity, server position and facing, walking mark, seat,
// the own-character marker, and the animation clips and control state of animated models.

#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <glm/glm.hpp>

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
