#pragma once
// Binds a skinned mesh entity to the entities of its joints. The scene spawner puts it on every
// mesh entity of a glTF skin; the renderer turns the joints' global transforms into the joint
// matrices used on the GPU: inverse(mesh global) * joint global * inverse bind pose. A joint
// entity that no longer exists leaves its vertices where the bind pose has them.
// The inverse bind poses never change once loaded: every mesh spawned from one skin shares them.
#include "engine/ecs/entity.hpp"
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

/// Inverse bind poses, one per joint; a joint past the end (or none at all) uses the identity.
using InverseBindPoses = std::shared_ptr<const std::vector<glm::mat4>>;

struct SkinnedMesh {
    std::vector<Entity> joints; // one per joint index used by the mesh
    InverseBindPoses inverse_bindposes;
};

} // namespace engine
