#pragma once
// Binds a skinned mesh entity to the entities of its joints. The scene spawner puts it on every
// mesh entity of a glTF skin; the renderer turns the joints' global transforms into the joint
// matrices used on the GPU: inverse(mesh global) * joint global * inverse bind pose.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

// Stand-in for the ECS entity id until the world lands; same index + generation packing.
struct JointEntity {
    std::uint64_t bits = 0;
    bool operator==(const JointEntity&) const = default;
};

struct SkinnedMesh {
    std::vector<JointEntity> joints;          // one per joint index used by the mesh
    std::vector<glm::mat4> inverse_bindposes; // same length as `joints`
};

} // namespace engine
