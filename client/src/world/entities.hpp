#pragma once
// World entities: the identity and server position that every character, mob and NPC entity
// carries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace client::world::entities {

// Which snapshot entry a world entity shows; equal only for the same variant and payload.
struct EntityId {
    struct Player {
        std::string key; // character key in the snapshot's characters map
        bool operator==(const Player&) const = default;
    };
    struct Mob {
        std::uint32_t id = 0;
        bool operator==(const Mob&) const = default;
    };
    struct Npc {
        std::string key; // key in the snapshot's npcs map
        bool operator==(const Npc&) const = default;
    };

    std::variant<Player, Mob, Npc> value;
    bool operator==(const EntityId&) const = default;

    static EntityId player(std::string key) { return {Player{std::move(key)}}; }
    static EntityId mob(std::uint32_t id) { return {Mob{id}}; }
    static EntityId npc(std::string key) { return {Npc{std::move(key)}}; }
};

// The entity's latest server position (y on the ground); the point it glides towards.
struct RenderTarget {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const RenderTarget&) const = default;
};

} // namespace client::world::entities

template <>
struct std::hash<client::world::entities::EntityId> {
    std::size_t operator()(const client::world::entities::EntityId& id) const noexcept {
        const std::size_t payload = std::visit(
            [](const auto& v) -> std::size_t {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, client::world::entities::EntityId::Mob>)
                    return std::hash<std::uint32_t>{}(v.id);
                else
                    return std::hash<std::string>{}(v.key);
            },
            id.value);
        return payload * 31u + id.value.index();
    }
};
