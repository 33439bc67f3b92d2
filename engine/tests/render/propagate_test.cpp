#include "engine/render/propagate.hpp"
#include "engine/render/skinning.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

glm::vec3 origin_of(const GlobalTransform& g) {
    return g.translation();
}

TEST(PropagateTransforms, ChildrenFollowParentsInAnyListOrder) {
    Transform root = Transform::from_xyz(10, 0, 0);
    root.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    root.scale = glm::vec3(2.0f);
    // The grandchild comes first in the list: order must not matter.
    std::vector<TransformNode> nodes = {
        {Transform::from_xyz(0, 1, 0), 2},
        {root, std::nullopt},
        {Transform::from_xyz(1, 0, 0), 1},
    };
    auto g = propagate_transforms(nodes);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(glm::distance(origin_of(g[1]), glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
    // (1,0,0) scaled by 2 then turned 90 degrees about y: (0,0,-2).
    EXPECT_NEAR(glm::distance(origin_of(g[2]), glm::vec3(10, 0, -2)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(origin_of(g[0]), glm::vec3(10, 2, -2)), 0.0f, 1e-5f);
}

TEST(PropagateTransforms, BrokenParentsActAsRoots) {
    std::vector<TransformNode> nodes = {
        {Transform::from_xyz(1, 0, 0), 1},
        {Transform::from_xyz(0, 1, 0), 0},  // cycle with node 0
        {Transform::from_xyz(0, 0, 1), 99}, // out of range
    };
    auto g = propagate_transforms(nodes);
    ASSERT_EQ(g.size(), 3u);
    for (const auto& m : g)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_TRUE(std::isfinite(m.matrix[c][r]));
    EXPECT_NEAR(glm::distance(origin_of(g[2]), glm::vec3(0, 0, 1)), 0.0f, 1e-6f);
}

TEST(Skinning, JointMatricesUndoTheBindPoseAndTheMeshPlacement) {
    // Bind pose: joint at (0,1,0). Now the joint has moved to (0,3,0) and the mesh sits at x=5.
    glm::mat4 bind = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0));
    glm::mat4 mesh_global = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0));
    glm::mat4 joint_global = mesh_global * glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0));
    std::vector<glm::mat4> globals = {joint_global};
    std::vector<glm::mat4> ibp = {glm::inverse(bind)};
    std::vector<glm::mat4> out;
    append_joint_matrices(mesh_global, globals, ibp, out);
    ASSERT_EQ(out.size(), 1u);
    // A vertex bound at the joint follows it: mesh space (0,1,0) -> (0,3,0).
    glm::vec4 v = out[0] * glm::vec4(0, 1, 0, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(v), glm::vec3(0, 3, 0)), 0.0f, 1e-5f);
    // In the rest pose the matrices are the identity.
    out.clear();
    std::vector<glm::mat4> rest = {mesh_global * bind};
    append_joint_matrices(mesh_global, rest, ibp, out);
    EXPECT_NEAR(glm::distance(glm::vec3(out[0] * glm::vec4(2, 2, 2, 1)), glm::vec3(2, 2, 2)), 0.0f,
                1e-5f);
    // More joints than a draw can take are cut off.
    std::vector<glm::mat4> many(max_skin_joints + 10, glm::mat4(1.0f));
    out.clear();
    append_joint_matrices(glm::mat4(1.0f), many, {}, out);
    EXPECT_EQ(out.size(), max_skin_joints);
}

} // namespace
} // namespace engine
