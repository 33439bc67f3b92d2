#pragma once
// Joint matrices for GPU skinning: for each joint, the matrix that takes a vertex from the
// mesh's bind space to the mesh entity's current local space,
// inverse(mesh global) * joint global * inverse bind pose.
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

// The most joints one skinned draw can use; joints past it are ignored.
inline constexpr std::size_t max_skin_joints = 64;

// Appends one matrix per joint (at most max_skin_joints) to `out`. A joint without an inverse
// bind pose uses the identity.
void append_joint_matrices(const glm::mat4& mesh_global, std::span<const glm::mat4> joint_globals,
                           std::span<const glm::mat4> inverse_bindposes,
                           std::vector<glm::mat4>& out);

} // namespace engine
