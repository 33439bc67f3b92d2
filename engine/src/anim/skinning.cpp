/*
 * Builds matrices that carry bind-pose vertices to their posed place in the mesh's own space, and
 * blends up to four per vertex.
 */
#include "engine/anim/skinning.hpp"

namespace engine {

void compute_joint_matrices(const glm::mat4& mesh_global, std::span<const glm::mat4> joint_globals,
                            std::span<const glm::mat4> inverse_binds, std::vector<glm::mat4>& out) {
    // Joint globals include the mesh's surroundings; this takes them out again, so mesh_global
    // must be invertible.
    glm::mat4 to_mesh = glm::inverse(mesh_global);
    out.resize(joint_globals.size());
    for (std::size_t i = 0; i < joint_globals.size(); ++i) {
        glm::mat4 ibm = i < inverse_binds.size() ? inverse_binds[i] : glm::mat4(1.0f);
        out[i] = to_mesh * joint_globals[i] * ibm;
    }
}

glm::vec3 skin_position(std::span<const glm::mat4> joint_matrices, glm::u16vec4 joints,
                        glm::vec4 weights, glm::vec3 position) {
    glm::mat4 m(0.0f);
    for (int k = 0; k < 4; ++k)
        if (weights[k] != 0.0f && joints[k] < joint_matrices.size())
            m += weights[k] * joint_matrices[joints[k]];
    // Weights are not rescaled, so a vertex without usable joints lands at the origin.
    return glm::vec3(m * glm::vec4(position, 1.0f));
}

} // namespace engine
