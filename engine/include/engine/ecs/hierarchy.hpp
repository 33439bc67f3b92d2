#pragma once
// Parent/child relation, stored as two ordinary components so queries can filter on them.
// Only World::set_parent, World::remove_parent and despawning change them: never insert or
// remove them by hand. Children keep the order in which they were attached.

#include "engine/ecs/entity.hpp"

#include <vector>

namespace engine {

/// The entity this one is attached to.
struct Parent {
    Entity entity;
};

/// The entities attached to this one, in attachment order.
struct Children {
    std::vector<Entity> entities;
};

} // namespace engine
