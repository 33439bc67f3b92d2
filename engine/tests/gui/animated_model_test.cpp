// A loaded, skinned and animated glTF model drawn through the whole stack under Xvfb: the asset
// server loads the file, the scene spawner instances it, the animation system bends its elbow,
// the renderer draws it. Saves artifacts/animated_model_{rest,bent}.png in the build folder and
// checks that the upper arm leaves its place between the two times.
#include "assets/gltf_fixture.hpp"
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "gui/support/artifacts.hpp"
#include "gui/support/gl_window.hpp"

#include <SDL.h>
#include <chrono>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <thread>

namespace engine {
namespace {

constexpr int W = 320, H = 240;

using test_support::artifacts_dir;
using test_support::GlWindow;

// Red share of the pixel at a viewport point: high where the unlit red arm is.
float redness(const std::vector<std::uint8_t>& px, glm::vec2 p) {
    int x = std::clamp(int(p.x), 0, W - 1), y = std::clamp(int(p.y), 0, H - 1);
    const std::uint8_t* c = &px[(std::size_t(y) * W + std::size_t(x)) * 3];
    return (c[0] - std::max(c[1], c[2])) / 255.0f;
}

class AnimatedModel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window.open()) GTEST_SKIP() << "no display: " << SDL_GetError();
        root = std::filesystem::temp_directory_path() / "animated_model_assets";
        // The fixture arm as plain opaque red (it is unlit already).
        auto model = fixture::two_bone_model();
        auto& mat = model.materials[0];
        mat.alphaMode = "OPAQUE";
        mat.pbrMetallicRoughness.baseColorTexture.index = -1;
        mat.pbrMetallicRoughness.baseColorFactor = {1, 0, 0, 1};
        fixture::write_glb(root / "models/arm.glb", model);
        app.add_plugins(RenderPlugin{}, AssetPlugin{root}, ScenePlugin{}, AnimationPlugin{});
        app.set_time_step(0.25);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::vector<std::uint8_t> draw() {
        render_world(app.world(), {W, H}, 1.0f);
        glFinish();
        return window.read();
    }

    GlWindow window{"animated model", W, H};
    std::filesystem::path root;
    App app;
};

TEST_F(AnimatedModel, UpperArmMovesBetweenTwoTimes) {
    World& world = app.world();
    Transform eye = Transform::from_xyz(0.05f, 1.0f, 4.0f);
    eye.look_at({0.05f, 1.0f, 0.0f});
    world.spawn(Camera{}, Camera3d{}, eye);
    auto& server = world.resource_mut<AssetServer>();
    Entity model = world.spawn(SceneRoot{server.load<Scene>("models/arm.glb#Scene0")}, Transform{});
    auto bend = server.load<AnimationClip>("models/arm.glb#Animation0");
    for (int i = 0; i < 2000 && !world.has<SceneInstance>(model); ++i) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(world.has<SceneInstance>(model));
    Entity armature = world.get<SceneInstance>(model)->nodes[0];

    auto screen = [&](glm::vec3 p) {
        return *world_to_viewport(Projection{}, GlobalTransform{eye.matrix()}, glm::vec2(W, H), p);
    };
    // The arm is 0.1 wide along x and 2 high; at the clip's end the shoulder has stepped to z = 2
    // and the upper half points along -x from the elbow at height 1.
    glm::vec2 upper_rest = screen({0.05f, 1.7f, 0.0f});
    glm::vec2 upper_bent = screen({-0.5f, 1.05f, 2.0f});
    glm::vec2 lower_bent = screen({0.05f, 0.4f, 2.0f});

    auto rest = draw();
    auto dir = artifacts_dir();
    stbi_write_png((dir / "animated_model_rest.png").c_str(), W, H, 3, rest.data(), W * 3);
    EXPECT_GT(redness(rest, upper_rest), 0.5f);
    EXPECT_LT(redness(rest, upper_bent), 0.1f);

    AnimationGraph graph;
    auto node = graph.add_clip(bend, 1.0f, graph.root());
    world.insert(armature,
                 AnimationGraphHandle{world.resource_mut<Assets<AnimationGraph>>().add(graph)});
    world.get_mut<AnimationPlayer>(armature)->start(node);
    for (int i = 0; i < 4; ++i)
        app.update(); // one second: the clip's end, elbow turned 90 degrees, shoulder stepped back
    auto bent = draw();
    stbi_write_png((dir / "animated_model_bent.png").c_str(), W, H, 3, bent.data(), W * 3);
    EXPECT_LT(redness(bent, upper_rest), 0.1f);
    EXPECT_GT(redness(bent, upper_bent), 0.5f);
    EXPECT_GT(redness(bent, lower_bent), 0.5f);
}

} // namespace
} // namespace engine
