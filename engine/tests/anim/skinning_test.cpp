#include "assets/gltf_fixture.hpp"
#include "engine/assets/asset_stores.hpp"
#include "engine/assets/gltf_loader.hpp"
#include "engine/render/skinning.hpp"
#include <gtest/gtest.h>

namespace engine {
namespace {

// A vertex skinned by up to four joints, as the vertex shader does it.
glm::vec3 skin_position(std::span<const glm::mat4> joint_matrices, glm::u16vec4 joints,
                        glm::vec4 weights, glm::vec3 position) {
    glm::mat4 m(0.0f);
    for (int k = 0; k < 4; ++k)
        if (weights[k] != 0.0f && joints[k] < joint_matrices.size())
            m += weights[k] * joint_matrices[joints[k]];
    return glm::vec3(m * glm::vec4(position, 1.0f));
}

void expect_near(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The fixture's arm, loaded, posed by its "Bend" clip and skinned on the CPU.
struct TwoBoneSkin : ::testing::Test {
    TwoBoneSkin() {
        auto bytes = fixture::glb_bytes(fixture::two_bone_model());
        auto parsed = parse_gltf(bytes, ".");
        EXPECT_TRUE(parsed) << parsed.error;
        gltf = commit_gltf(std::move(*parsed.value), stores.view(), {}, {});
        scene = stores.scenes.get(gltf.scenes[0]);
        clip = stores.clips.get(gltf.animations[0]);
        mesh = stores.meshes.get(stores.gltf_meshes.get(gltf.meshes[0])->primitives[0].mesh);
    }
    // Skinned positions of the arm's vertices at clip time t, with the scene placed at `root`.
    std::vector<glm::vec3> skinned_at(float t, const glm::mat4& root = glm::mat4(1.0f)) {
        std::vector<Transform> locals;
        for (const auto& n : scene->nodes)
            locals.push_back(n.transform);
        pose_nodes(*clip, t, locals);
        std::vector<glm::mat4> globals;
        scene_global_matrices(*scene, locals, root, globals);
        const SceneSkin& skin = scene->skins[0];
        std::vector<glm::mat4> joint_globals;
        for (auto j : skin.joints)
            joint_globals.push_back(globals[j]);
        std::vector<glm::mat4> joints;
        append_joint_matrices(globals[3], joint_globals, *skin.inverse_bind_matrices, joints);
        std::vector<glm::vec3> out;
        for (std::size_t v = 0; v < mesh->positions.size(); ++v)
            out.push_back(
                skin_position(joints, mesh->joints[v], mesh->weights[v], mesh->positions[v]));
        return out;
    }

    OwnedAssetStores stores;
    Gltf gltf;
    const Scene* scene = nullptr;
    const AnimationClip* clip = nullptr;
    const Mesh* mesh = nullptr;
};

TEST_F(TwoBoneSkin, BindPoseLeavesVerticesInPlace) {
    auto v = skinned_at(0.0f);
    for (std::size_t i = 0; i < v.size(); ++i)
        expect_near(v[i], mesh->positions[i]);
}

TEST_F(TwoBoneSkin, BentElbowSwingsTheUpperVertices) {
    // At t = 1 the elbow is turned 90 degrees about z and the shoulder stepped to z = 2.
    auto v = skinned_at(1.0f);
    expect_near(v[0], {0, 0, 2});     // shoulder only
    expect_near(v[4], {-1, 1, 2});    // top: one unit above the elbow, now pointing along -x
    expect_near(v[5], {-1, 1.1f, 2}); // its neighbour 0.1 along x is now 0.1 along y
    expect_near(v[2], {0, 1, 2});     // half and half at the joint itself
    // Halfway through, the step channel holds its value from 0.5 s.
    auto half = skinned_at(0.75f);
    EXPECT_NEAR(half[0].z, 1.0f, 1e-5f);
}

TEST_F(TwoBoneSkin, JointMatricesAreRelativeToTheMesh) {
    // Moving the whole scene does not change the mesh-relative result.
    glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, -3));
    auto a = skinned_at(1.0f);
    auto b = skinned_at(1.0f, moved);
    for (std::size_t i = 0; i < a.size(); ++i)
        expect_near(a[i], b[i]);
}

} // namespace
} // namespace engine
