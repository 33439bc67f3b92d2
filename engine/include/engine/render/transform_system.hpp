#pragma once
// Transform propagation over the world's parent/child relation: every entity with a `Transform`
// gets a `GlobalTransform` equal to its parent's global matrix times its own local matrix. An
// entity without a `Transform` passes its parent's matrix on to its children unchanged. Global
// transforms are only written (and so marked changed) when they differ.
// A global is worked out again only when its own `Transform` changed, when something else wrote
// it, when its parent's global changed in the same run, or when the hierarchy or the set of
// transforms changed (the system keeps the hierarchy flattened between runs); otherwise it still
// holds. Separate top-level trees are worked out in parallel on the worker pool.
// RenderPlugin runs it in the Last schedule, so every frame's globals follow that frame's moves.
#include "engine/ecs/world.hpp"

namespace engine {

// The propagation system.
void propagate_transforms_system(World& world);

} // namespace engine
