#pragma once
// Transform propagation over the world's parent/child relation: every entity with a `Transform`
// gets a `GlobalTransform` equal to its parent's global matrix times its own local matrix. An
// entity without a `Transform` passes its parent's matrix on to its children unchanged. Global
// transforms are only written (and so marked changed) when they differ.
// RenderPlugin runs it in the Last schedule, so every frame's globals follow that frame's moves.
#include "engine/ecs/world.hpp"

namespace engine {

// The propagation system.
void propagate_transforms_system(World& world);

} // namespace engine
