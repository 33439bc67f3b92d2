/*
 * Appends one matrix per joint to a caller's list; the list is not cleared first, so earlier
 * entries stay in front.
 */
#include "engine/render/skinning.hpp"

#include <algorithm>

namespace engine {

void append_joint_matrices(const glm::mat4& mesh_global, std::span<const glm::mat4> joint_globals,
                           std::span<const glm::mat4> inverse_bindposes,
                           std::vector<glm::mat4>& out) {
    glm::mat4 mesh_inverse = glm::inverse(mesh_global);
    std::size_t n = std::min(joint_globals.size(), max_skin_joints);
    for (std::size_t j = 0; j < n; ++j) {
        glm::mat4 ibp = j < inverse_bindposes.size() ? inverse_bindposes[j] : glm::mat4(1.0f);
        // Applied right to left: bind pose to joint space, joint to world, world to mesh space.
        out.push_back(mesh_inverse * joint_globals[j] * ibp);
    }
}

} // namespace engine
