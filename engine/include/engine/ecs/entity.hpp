#pragma once
// Entity handles: an index into the world's entity table plus a generation, so a handle to a
// despawned entity never aliases the entity that later reuses its index.

#include <compare>
#include <cstdint>
#include <functional>

namespace engine {

/// Handle of one entity; compare and hash freely. A default handle names no entity.
struct Entity {
    std::uint32_t index = 0xFFFFFFFFu;
    std::uint32_t generation = 0;

    /// The handle that names no entity.
    static constexpr Entity null() { return Entity{}; }
    /// True for the null handle (a non-null handle may still name a despawned entity).
    constexpr bool is_null() const { return index == 0xFFFFFFFFu; }

    friend constexpr bool operator==(Entity, Entity) = default;
    friend constexpr auto operator<=>(Entity, Entity) = default;
};

} // namespace engine

template <>
struct std::hash<engine::Entity> {
    std::size_t operator()(engine::Entity e) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{e.generation} << 32) | e.index);
    }
};
