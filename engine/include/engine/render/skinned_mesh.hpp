#pragma once
// Binds a skinned mesh entity to the entities of its joints. The scene spawner puts it on every
// mesh entity of a glTF skin; the renderer turns the joints' global transforms into the joint
// matrices used on the GPU: inverse(mesh global) * joint global * inverse bind pose. A joint
// entity that no longer exists leaves its vertices where the bind pose has them.
#include "engine/ecs/entity.hpp"
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct SkinnedMesh {
    std::vector<Entity> joints;               // one per joint index used by the mesh
    std::vector<glm::mat4> inverse_bindposes; // same length as `joints`
};

} // namespace engine
