// The generated models as the engine draws them: every model loaded through the asset server,
// spawned as a scene, posed by its own clips (idle facing the camera, mid-walk turned to show its
// side) and drawn in a real window under the game's sun and ambient light. Saves
// artifacts/models_engine_contact_sheet.png and checks that every cell shows a lit model.
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_spawner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;

constexpr std::uint32_t W = 1920, H = 400;
constexpr float kSpacing = 2.2f; // wide enough for the tree's crown
constexpr float kPi = 3.14159265f;

struct Cell {
    std::string model;
    int clip = -1;     // clip index; -1 for props without clips
    bool walk = false; // mid-walk, turned to show the stride
};

// Clip order by index: player 0 attack, 1 idle, 2 sit, 3 walk; mobs 0 attack, 1 idle, 2 walk;
// the vendor has only its idle.
const std::vector<Cell> kCells = {
    {"player", 1}, {"player", 3, true}, {"skeleton", 1}, {"skeleton", 2, true},
    {"goblin", 1}, {"goblin", 2, true}, {"orc", 1},      {"orc", 2, true},
    {"ghoul", 1},  {"ghoul", 2, true},  {"vendor", 0},   {"tree"},
    {"rock"},
};

struct Placed {
    Entity root;
    std::optional<Handle<AnimationClip>> clip;
};

// The first node of a spawned scene that carries the animation player, or null.
Entity player_node(World& world, Entity root) {
    for (Entity e : world.get<SceneInstance>(root)->nodes)
        if (e != Entity{} && world.has<AnimationPlayer>(e)) return e;
    return Entity{};
}

// Holds the player on one frame of its clip: `t` seconds in, clock stopped.
void hold_pose(World& world, Entity node, Handle<AnimationClip> clip, float t) {
    AnimationGraph graph;
    AnimationNodeIndex index = graph.add_clip(clip, 1.0f, graph.root());
    world.insert(node,
                 AnimationGraphHandle{world.resource_mut<Assets<AnimationGraph>>().add(graph)});
    ActiveAnimation& active = world.get_mut<AnimationPlayer>(node)->start(index);
    active.repeat().seek_to(t);
    active.speed = 0.0f;
}

bool differs(glm::u8vec4 a, glm::u8vec4 b) {
    return std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) +
               std::abs(int(a.b) - int(b.b)) >
           30;
}

TEST(ModelsEngineContactSheet, EveryModelDrawsLitInItsCell) {
    App app;
    Window win;
    win.title = "models";
    win.resolution.physical_width = W;
    win.resolution.physical_height = H;
    app.add_plugins(WindowPlugin{win}, RenderPlugin{}, AssetPlugin{BRIMLOW_ASSET_DIR},
                    ScenePlugin{}, AnimationPlugin{});
    World& world = app.world();
    world.insert_resource(AmbientLight{.brightness = 320.0f});
    // The game's sun, from behind the camera's shoulder.
    Transform sun;
    sun.look_to({0.351f, -0.783f, -0.513f});
    world.spawn(DirectionalLight{.illuminance = 12000.0f, .shadows_enabled = true}, sun);

    // Far away with a narrow view: close to an orthographic row, the whole row in frame.
    const float half_row = 0.5f * kSpacing * float(kCells.size()) + 1.0f;
    const glm::vec3 target(0.0f, 2.2f, 0.0f);
    Transform eye = Transform::from_xyz(0.0f, 6.2f, 40.0f);
    eye.look_at(target);
    Camera camera;
    const float dist = glm::length(eye.translation - target);
    camera.projection.perspective.fov = 2.0f * std::atan(half_row / dist * float(H) / float(W));
    world.spawn(camera, Camera3d{}, eye);

    auto& server = world.resource_mut<AssetServer>();
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < kCells.size(); ++i) {
        const Cell& c = kCells[i];
        const std::string path = "models/" + c.model + ".glb";
        Transform at = Transform::from_xyz((float(i) - 0.5f * float(kCells.size() - 1)) * kSpacing,
                                           0.0f, 0.0f);
        if (c.walk) at.rotation = glm::angleAxis(0.5f * kPi, glm::vec3(0, 1, 0)); // faces +x
        Placed p{world.spawn(SceneRoot{server.load<Scene>(path + "#Scene0")}, at), std::nullopt};
        if (c.clip >= 0)
            p.clip = server.load<AnimationClip>(path + "#Animation" + std::to_string(c.clip));
        placed.push_back(p);
    }

    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    WindowedApp& run = *opened.app;

    auto all_loaded = [&] {
        for (const Placed& p : placed) {
            if (!world.has<SceneInstance>(p.root)) return false;
            if (p.clip && !world.resource<AssetServer>().is_loaded(*p.clip)) return false;
        }
        return true;
    };
    for (int i = 0; i < 3000 && !all_loaded(); ++i) {
        run.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(all_loaded());

    for (std::size_t i = 0; i < kCells.size(); ++i) {
        if (!placed[i].clip) continue;
        SCOPED_TRACE(kCells[i].model);
        Entity node = player_node(world, placed[i].root);
        ASSERT_NE(node, Entity{});
        const AnimationClip* clip = world.resource<Assets<AnimationClip>>().get(*placed[i].clip);
        ASSERT_NE(clip, nullptr);
        // A quarter into the walk cycle the legs are furthest apart.
        hold_pose(world, node, *placed[i].clip, kCells[i].walk ? 0.25f * clip->duration : 0.0f);
    }
    run.step(2);
    Screenshot shot = run.capture();
    ASSERT_EQ(shot.width, W);
    std::filesystem::create_directories(BRIMLOW_ARTIFACT_DIR);
    EXPECT_TRUE(write_png(BRIMLOW_ARTIFACT_DIR "/models_engine_contact_sheet.png", shot));

    // Per cell: enough pixels off the background, and the brightest of them clearly lit.
    const glm::u8vec4 bg = shot.pixel(2, 2);
    const GlobalTransform eye_global{eye.matrix()};
    for (std::size_t i = 0; i < kCells.size(); ++i) {
        SCOPED_TRACE(kCells[i].model + (kCells[i].walk ? " walking" : ""));
        const float x = (float(i) - 0.5f * float(kCells.size() - 1)) * kSpacing;
        auto left = world_to_viewport(camera, eye_global, {W, H}, {x - 0.45f * kSpacing, 0, 0});
        auto right = world_to_viewport(camera, eye_global, {W, H}, {x + 0.45f * kSpacing, 0, 0});
        ASSERT_TRUE(left && right);
        int covered = 0, brightest = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (auto px = std::uint32_t(left->x); px < std::uint32_t(right->x); ++px) {
                glm::u8vec4 c = shot.pixel(px, y);
                if (!differs(c, bg)) continue;
                ++covered;
                brightest = std::max({brightest, int(c.r), int(c.g), int(c.b)});
            }
        EXPECT_GT(covered, 300);
        EXPECT_GT(brightest, 90);
    }
    world.remove_resource<RenderContext>(); // free GL objects while the context lives
}

} // namespace
