/*
 * Checks that a scene loaded from the fixture arm's file becomes entities under the entity holding
 * its SceneRoot, and that a clip from the same file then moves them. The tests share one fixture
 * that builds an app with a fixed time step. A test requests assets, runs the app until loading
 * has ended and walks down the spawned tree by name. Spawning happens inside app updates, so the
 * tree can be searched only after the load and an update.
 */
#include "assets/arm_app_fixture.hpp"
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/name.hpp"
#include "engine/scene/scene_spawner.hpp"
#include <gtest/gtest.h>

namespace engine {
namespace {

// An app with the asset, scene and animation plugins over the fixture arm's asset root.
class SceneAppTest : public test_support::ArmAppTest {
protected:
    // The app and the asset root come from the base fixture, so its SetUp runs before they are
    // used here.
    void SetUp() override {
        ArmAppTest::SetUp();
        // The renderer's plugin first: its transform propagation must still run after posing.
        app.add_plugins(RenderPlugin{}, AssetPlugin{root}, ScenePlugin{}, AnimationPlugin{});
        // A fixed quarter second per update makes animation time exact: two updates are 0.5 s.
        app.set_time_step(0.25);
    }

    // Looks at direct children only, so a deeper node takes one call per level. Children without a
    // Name are skipped, the first match wins, and a null entity means no match.
    Entity child_named(Entity parent, const std::string& name) {
        for (Entity c : world().children(parent))
            if (const Name* n = world().get<Name>(c); n && n->value == name) return c;
        return Entity::null();
    }
};

TEST_F(SceneAppTest, SceneSpawnsUnderItsRootOnceLoaded) {
    Entity model =
        world().spawn(SceneRoot{server().load<Scene>("models/arm.glb#Scene0")}, Transform{});
    EXPECT_TRUE(world().children(model).empty()); // not loaded yet in this frame
    run_until_loaded();
    ASSERT_TRUE(world().has<SceneInstance>(model));
    Entity armature = child_named(model, "Armature");
    ASSERT_FALSE(armature.is_null());
    EXPECT_TRUE(world().has<AnimationPlayer>(armature));
    Entity shoulder = child_named(armature, "Shoulder");
    Entity elbow = child_named(shoulder, "Elbow");
    Entity arm = child_named(armature, "Arm");
    ASSERT_FALSE(elbow.is_null());
    ASSERT_FALSE(arm.is_null());
    EXPECT_EQ(world().get<Transform>(elbow)->translation, glm::vec3(0, 1, 0));
    // One mesh entity per primitive under the node; the skinned one is bound to the joints.
    auto meshes = world().children(arm);
    // The order of the primitives matters below: the first has the material and the skin, the
    // second has no material.
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_TRUE(world().has<Mesh3d>(meshes[0]));
    EXPECT_TRUE(world().has<MeshMaterial3d>(meshes[0]));
    EXPECT_FALSE(world().has<MeshMaterial3d>(meshes[1]));
    const SkinnedMesh* skin = world().get<SkinnedMesh>(meshes[0]);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->joints, (std::vector<Entity>{shoulder, elbow}));
    ASSERT_NE(skin->inverse_bindposes, nullptr);
    // Column 3 of a glm matrix is its translation. Entry 1 belongs to the elbow, the second joint,
    // and undoes its bind position at y = 1.
    EXPECT_EQ((*skin->inverse_bindposes)[1][3], glm::vec4(0, -1, 0, 1));
    // Spawned once only.
    std::size_t count = world().entity_count();
    app.update();
    EXPECT_EQ(world().entity_count(), count);
}

TEST_F(SceneAppTest, RootAddedAfterTheLoadSpawnsToo) {
    // The load ends before any entity refers to the scene, so the spawn can't hang on the moment
    // of loading.
    auto handle = server().load<Scene>("models/arm.glb#Scene1");
    run_until_loaded();
    Entity late = world().spawn(SceneRoot{handle});
    app.update();
    EXPECT_FALSE(child_named(late, "Arm").is_null());
    EXPECT_TRUE(child_named(late, "Armature").is_null()); // scene 1 holds only the arm
}

TEST_F(SceneAppTest, InstancesOfOneSceneBindTheirOwnJointsToSharedBindPoses) {
    auto handle = server().load<Scene>("models/arm.glb#Scene0");
    Entity a = world().spawn(SceneRoot{handle});
    Entity b = world().spawn(SceneRoot{handle});
    run_until_loaded();
    // Takes the arm's first mesh, the skinned one, or gives nullptr when the arm has no mesh
    // children.
    auto skin_of = [&](Entity model) {
        Entity arm = child_named(child_named(model, "Armature"), "Arm");
        auto meshes = world().children(arm);
        return meshes.empty() ? nullptr : world().get<SkinnedMesh>(meshes[0]);
    };
    const SkinnedMesh* sa = skin_of(a);
    const SkinnedMesh* sb = skin_of(b);
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->inverse_bindposes, sb->inverse_bindposes); // one copy for every instance
    ASSERT_EQ(sa->joints.size(), sb->joints.size());
    // Joints at the same index must be different entities, or posing one instance would move the
    // other.
    for (std::size_t j = 0; j < sa->joints.size(); ++j)
        EXPECT_NE(sa->joints[j], sb->joints[j]);
}

TEST_F(SceneAppTest, MissingSceneLeavesTheEntityEmptyAndTheAppRuns) {
    // Capture starts before the load request, so a message logged at any point up to the last
    // update is caught.
    testing::internal::CaptureStderr();
    Entity model = world().spawn(SceneRoot{server().load<Scene>("models/none.glb#Scene0")});
    run_until_loaded();
    app.update();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(world().children(model).empty());
    EXPECT_FALSE(world().has<SceneInstance>(model));
    EXPECT_NE(log.find("models/none.glb"), std::string::npos);
}

TEST_F(SceneAppTest, LoadedClipAnimatesTheSpawnedJoints) {
    Entity model = world().spawn(SceneRoot{server().load<Scene>("models/arm.glb#Scene0")});
    auto bend = server().load<AnimationClip>("models/arm.glb#Animation0");
    run_until_loaded();
    Entity armature = child_named(model, "Armature");
    Entity elbow = child_named(child_named(armature, "Shoulder"), "Elbow");
    ASSERT_FALSE(elbow.is_null());
    AnimationGraph graph;
    auto node = graph.add_clip(bend, 1.0f, graph.root());
    // The graph goes on the armature because that entity carries the AnimationPlayer started
    // below.
    world().insert(armature,
                   AnimationGraphHandle{world().resource_mut<Assets<AnimationGraph>>().add(graph)});
    world().get_mut<AnimationPlayer>(armature)->start(node);
    app.update();
    app.update(); // 0.5 s: elbow turned 45 degrees about z
    // Turning the x axis by 45 degrees about z gives (cos 45, sin 45, 0), so y is about 0.707.
    glm::vec3 x = world().get<Transform>(elbow)->rotation * glm::vec3(1, 0, 0);
    EXPECT_NEAR(x.y, std::sin(glm::radians(45.0f)), 1e-4f);
    // The same frame's global transform already carries the pose.
    glm::vec3 global_x =
        glm::mat3(world().get<GlobalTransform>(elbow)->matrix) * glm::vec3(1, 0, 0);
    // mat3 drops the translation. The local value is expected again, so the elbow's ancestors must
    // leave this y unchanged.
    EXPECT_NEAR(global_x.y, std::sin(glm::radians(45.0f)), 1e-4f);
}

} // namespace
} // namespace engine
