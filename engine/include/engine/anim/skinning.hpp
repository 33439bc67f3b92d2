#pragma once
// Joint matrices for GPU skinning. A skinned vertex is drawn at
//   mesh_global * sum_i(weight_i * joint_matrix[joint_i]) * position,
// where joint_matrix = inverse(mesh_global) * joint_global * inverse_bind, i.e. relative to the
// mesh entity, so the renderer keeps using the mesh's own model matrix.
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

// Fills `out` with one matrix per joint; joints without an inverse bind matrix use identity.
void compute_joint_matrices(const glm::mat4& mesh_global, std::span<const glm::mat4> joint_globals,
                            std::span<const glm::mat4> inverse_binds, std::vector<glm::mat4>& out);

// The position of one vertex skinned by up to four joints (for checks on the CPU).
glm::vec3 skin_position(std::span<const glm::mat4> joint_matrices, glm::u16vec4 joints,
                        glm::vec4 weights, glm::vec3 position);

} // namespace engine
