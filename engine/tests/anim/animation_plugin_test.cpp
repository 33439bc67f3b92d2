/*
 * Runs the animation plugin in a whole app and checks what a clip does to named entities over
 * several updates. The fixture builds the chain Armature, Shoulder, Elbow by hand, and bind_bend()
 * hangs a graph with the arm's clip on the armature. The clip loads separately, so most tests wait
 * with run_until_loaded() before they start the player, then step the app and read the joints'
 * transforms.
 */
#include "assets/arm_app_fixture.hpp"
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/scene/name.hpp"
#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

// An app with the asset and animation plugins over the fixture arm's asset root, and the arm's
// joints built by hand as named entities.
class AnimationAppTest : public test_support::ArmAppTest {
protected:
    void SetUp() override {
        ArmAppTest::SetUp();
        app.add_plugins(AssetPlugin{root}, AnimationPlugin{});
        // A fixed step makes the poses predictable: four updates cover the 1 s clip.
        app.set_time_step(0.25);
        armature = world().spawn(Name{"Armature"}, Transform{}, AnimationPlayer{});
        shoulder = world().spawn(Name{"Shoulder"}, Transform{});
        elbow = world().spawn(Name{"Elbow"}, Transform::from_xyz(0, 1, 0));
        world().set_parent(shoulder, armature);
        world().set_parent(elbow, shoulder);
    }

    // Gives back the graph node to pass to start(). The clip may still be loading at that point;
    // the graph holds just its handle.
    AnimationNodeIndex bind_bend() {
        AnimationGraph graph;
        auto node = graph.add_clip(server().load<AnimationClip>("models/arm.glb#Animation0"), 1.0f,
                                   graph.root());
        world().insert(armature, AnimationGraphHandle{
                                     world().resource_mut<Assets<AnimationGraph>>().add(graph)});
        return node;
    }
    // Turning the x axis by an angle about z gives (cos, sin, 0), so y is 0 at rest, about 0.707
    // at 45 degrees and 1 at 90.
    float elbow_bend() { // sine of the elbow's turn about z
        return (world().get<Transform>(elbow)->rotation * glm::vec3(1, 0, 0)).y;
    }

    Entity armature, shoulder, elbow;
};

// Playback starts after loading so that it begins at time 0. The elbow turns 90 degrees in 1 s, so
// 0.5 s gives 45; three more updates reach 1.25 s, past the end.
TEST_F(AnimationAppTest, PlayerDrivesTheNamedTargetsOnceThenHolds) {
    auto node = bind_bend();
    run_until_loaded();
    world().get_mut<AnimationPlayer>(armature)->start(node);
    app.update(); // 0.25 s
    app.update(); // 0.5 s: elbow half bent, shoulder stepped to its second key
    EXPECT_NEAR(elbow_bend(), std::sin(glm::radians(45.0f)), 1e-4f);
    EXPECT_EQ(world().get<Transform>(shoulder)->translation, glm::vec3(0, 0, 1));
    EXPECT_EQ(world().get<Transform>(elbow)->translation, glm::vec3(0, 1, 0)); // not animated
    for (int i = 0; i < 3; ++i)
        app.update(); // past the end: the last pose holds
    EXPECT_NEAR(elbow_bend(), 1.0f, 1e-4f);
    EXPECT_TRUE(world().get<AnimationPlayer>(armature)->animation(node)->is_finished());
}

// Five updates make 1.25 s, which wraps to 0.25 s and a quarter of 90 degrees, 22.5. The rotation
// is then copied by value, so an exact comparison shows that the update after stop_all() writes
// nothing new.
TEST_F(AnimationAppTest, RepeatWrapsAndStopAllKeepsThePose) {
    auto node = bind_bend();
    run_until_loaded();
    world().get_mut<AnimationPlayer>(armature)->start(node).repeat();
    for (int i = 0; i < 5; ++i)
        app.update(); // 1.25 s into a 1 s clip
    const ActiveAnimation* a = world().get<AnimationPlayer>(armature)->animation(node);
    EXPECT_FALSE(a->is_finished());
    EXPECT_NEAR(a->seek_time, 0.25f, 1e-5f);
    EXPECT_NEAR(elbow_bend(), std::sin(glm::radians(22.5f)), 1e-4f);
    world().get_mut<AnimationPlayer>(armature)->stop_all();
    glm::quat held = world().get<Transform>(elbow)->rotation;
    app.update();
    EXPECT_EQ(world().get<Transform>(elbow)->rotation, held);
}

TEST_F(AnimationAppTest, ClipLoadingLaterStartsWhenItArrives) {
    auto node = bind_bend(); // queued, not yet applied
    world().get_mut<AnimationPlayer>(armature)->start(node);
    run_until_loaded();
    EXPECT_GT(world().get<AnimationPlayer>(armature)->animation(node)->seek_time, 0.0f);
}

// The new elbow starts unrotated, so a bend above 0.1 proves that the player found it through its
// name and parent instead of holding on to the despawned entity.
TEST_F(AnimationAppTest, RetargetsWhenTheJointIsReplaced) {
    auto node = bind_bend();
    run_until_loaded();
    world().get_mut<AnimationPlayer>(armature)->start(node).repeat();
    app.update();
    world().despawn(elbow);
    elbow = world().spawn(Name{"Elbow"}, Transform{});
    world().set_parent(elbow, shoulder);
    app.update();
    EXPECT_GT(elbow_bend(), 0.1f);
}

// A path starts with the player entity's own name and must list each level: leaving out Shoulder,
// a wrong first name or an empty path gives a null entity.
TEST_F(AnimationAppTest, TargetsAreFoundByNamePath) {
    EXPECT_EQ(find_animation_target(world(), armature, {"Armature", "Shoulder", "Elbow"}), elbow);
    EXPECT_EQ(find_animation_target(world(), armature, {"Armature"}), armature);
    EXPECT_TRUE(find_animation_target(world(), armature, {"Armature", "Elbow"}).is_null());
    EXPECT_TRUE(find_animation_target(world(), armature, {"Arm", "Shoulder"}).is_null());
    EXPECT_TRUE(find_animation_target(world(), armature, {}).is_null());
}

TEST_F(AnimationAppTest, PluginInstallsStoresAndServer) {
    EXPECT_TRUE(world().has_resource<Assets<Mesh>>());
    EXPECT_TRUE(world().has_resource<Assets<AnimationGraph>>());
    EXPECT_EQ(server().root(), root);
    EXPECT_FALSE(default_asset_root().empty());
}

} // namespace
} // namespace engine
