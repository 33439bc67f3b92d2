// Per-frame cost of animating 100 skinned models of 21 nodes (a 20-joint chain under a root):
// advancing the players, sampling every channel into the node transforms, propagating the node
// matrices and computing the joint matrices for the GPU.
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/render/skinning.hpp"
#include "engine/scene/name.hpp"
#include "engine/scene/scene.hpp"
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace engine;

// Joints only: the root is an extra node, so a scene holds joint_count + 1 = 21 nodes, and joint j
// is node j.
constexpr int joint_count = 20;
constexpr int model_count = 100;
constexpr int key_count = 30;

// A chain of joints, each one unit above its parent, with a mesh on the root.
Scene chain_scene() {
    Scene s;
    s.nodes.resize(joint_count + 1);
    s.nodes[0].name = "root";
    s.nodes[0].animation_root = true;
    SceneSkin skin;
    std::vector<glm::mat4> binds;
    for (int j = 1; j <= joint_count; ++j) {
        s.nodes[std::size_t(j)].name = "joint" + std::to_string(j);
        // The first joint sits at the root's own origin and each later one a unit above its
        // parent, so joint j rests at height j - 1.
        s.nodes[std::size_t(j)].transform.translation = {0, j == 1 ? 0.0f : 1.0f, 0};
        s.nodes[std::size_t(j - 1)].children.push_back(std::uint32_t(j));
        skin.joints.push_back(std::uint32_t(j));
        // Undoes the joint's rest height: joint 5 rests at y = 4 and its bind moves by -4. The
        // order must match skin.joints, as the two lists are paired by index.
        binds.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(0, -(j - 1), 0)));
    }
    skin.inverse_bind_matrices = std::make_shared<const std::vector<glm::mat4>>(std::move(binds));
    s.nodes[0].skin = 0;
    s.skins.push_back(skin);
    s.roots = {0};
    return s;
}

// Rotation, translation and scale keys on every joint over one second.
AnimationClip wave_clip() {
    AnimationClip clip;
    for (int j = 1; j <= joint_count; ++j)
        for (auto prop :
             {ChannelProperty::Rotation, ChannelProperty::Translation, ChannelProperty::Scale}) {
            AnimationChannel c;
            c.target_node = std::uint32_t(j);
            c.property = prop;
            for (int k = 0; k < key_count; ++k) {
                // Dividing by key_count - 1 puts the first key at 0 and the last at exactly 1
                // second.
                float t = float(k) / float(key_count - 1);
                c.times.push_back(t);
                // One full sine period over the clip, so the last key nearly equals the first and
                // repeating shows no jump. Adding j shifts the phase, so joints differ.
                float a = std::sin(6.2831855f * t + float(j)) * 0.3f;
                if (prop == ChannelProperty::Rotation) {
                    glm::quat q = glm::angleAxis(a, glm::vec3(0, 0, 1));
                    // Stored as x, y, z, w, while the glm::quat constructor takes w first.
                    c.values.push_back({q.x, q.y, q.z, q.w});
                } else if (prop == ChannelProperty::Translation) {
                    // Replaces the rest translation, with y between 0.97 and 1.03. Joint 1
                    // therefore also moves about one unit above the root when animated.
                    c.values.push_back({0, 1 + 0.1f * a, 0, 0});
                } else {
                    c.values.push_back({1 + 0.05f * a, 1, 1, 0});
                }
            }
            clip.channels.push_back(std::move(c));
        }
    // Needs the finished channels, so it comes after the loops.
    clip.duration = clip_duration(clip);
    return clip;
}

// Per-model state kept across iterations, so the vectors reuse their storage. Both are indexed by
// node, not by joint.
struct Model {
    AnimationPlayer player;
    std::vector<Transform> locals;
    std::vector<glm::mat4> globals;
    glm::mat4 place{1.0f};
};

void BM_Animate100SkinnedModels(benchmark::State& state) {
    Scene scene = chain_scene();
    Assets<AnimationClip> clips;
    AnimationGraph graph;
    auto walk = graph.add_clip(clips.add(wave_clip()), 1.0f, graph.root());
    std::vector<Model> models(model_count);
    for (int i = 0; i < model_count; ++i) {
        // Staggers the models from 0.00 to 0.99 seconds, so they sample different keys in the same
        // frame.
        models[std::size_t(i)].player.start(walk).repeat().seek_to(0.01f * float(i));
        models[std::size_t(i)].place = glm::translate(glm::mat4(1.0f), glm::vec3(float(i), 0, 0));
    }
    // joint_globals is scratch overwritten for each model, while joints gathers the matrices of
    // all models in a frame.
    std::vector<glm::mat4> joint_globals(joint_count), joints;
    joints.reserve(std::size_t(model_count) * joint_count);
    const SceneSkin& skin = scene.skins[0];
    for (auto _ : state) {
        // Keeps the capacity; without the clear, the list would grow with each iteration.
        joints.clear();
        for (auto& m : models) {
            advance_player(m.player, graph, clips, 1.0f / 60.0f);
            m.locals.resize(scene.nodes.size());
            // Start from the rest pose: a node without a channel, here the root, gets its
            // transform only from this copy.
            for (std::size_t n = 0; n < scene.nodes.size(); ++n)
                m.locals[n] = scene.nodes[n].transform;
            // The last argument is ignored and the sample is written straight to the locals, which
            // is enough with a single clip playing.
            for_each_sample(m.player, graph, clips, [&](const AnimationClip& clip, float t, float) {
                pose_nodes(clip, t, m.locals);
            });
            scene_global_matrices(scene, m.locals, m.place, m.globals);
            // Picks node matrices in skin order: slot 0 gets node 1, matching inverse bind 0.
            for (std::size_t j = 0; j < skin.joints.size(); ++j)
                joint_globals[j] = m.globals[skin.joints[j]];
            append_joint_matrices(m.globals[0], joint_globals, *skin.inverse_bind_matrices, joints);
        }
        benchmark::DoNotOptimize(joints.data());
    }
    state.counters["models"] = model_count;
    // Joints per model; a frame poses 100 x 20 = 2,000.
    state.counters["joints"] = joint_count;
}
BENCHMARK(BM_Animate100SkinnedModels)->Unit(benchmark::kMicrosecond);

// The same 100 models as entity trees in a world, posed by the animation system through name
// paths (resolved once, then cached), one App frame per iteration.
void BM_AnimatePlayersSystem(benchmark::State& state) {
    App app;
    app.add_plugin(AnimationPlugin{});
    app.set_time_step(1.0 / 60.0);
    World& world = app.world();
    Scene scene = chain_scene();
    AnimationClip clip = wave_clip();
    for (auto& ch : clip.channels) // name paths from the root, as the loader writes them
        for (std::uint32_t n = 0; n <= ch.target_node; ++n)
            ch.target_path.push_back(scene.nodes[n].name);
    AnimationGraph graph;
    auto walk =
        graph.add_clip(world.resource_mut<Assets<AnimationClip>>().add(clip), 1.0f, graph.root());
    auto graph_handle = world.resource_mut<Assets<AnimationGraph>>().add(graph);
    for (int i = 0; i < model_count; ++i) {
        Entity parent = Entity::null();
        for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
            Entity e = world.spawn(Name{scene.nodes[n].name}, scene.nodes[n].transform);
            // Only the root carries a player and graph; the joints below are found by name.
            if (n == 0) {
                AnimationPlayer player;
                player.start(walk).repeat().seek_to(0.01f * float(i));
                world.insert(e, std::move(player));
                world.insert(e, AnimationGraphHandle{graph_handle});
            } else {
                world.set_parent(e, parent);
            }
            // The next node hangs under this one, which again relies on the chain order of the
            // nodes.
            parent = e;
        }
    }
    // An untimed first frame keeps startup work and the first path lookup out of the measurement.
    app.update();
    for (auto _ : state)
        app.update();
    state.counters["models"] = model_count;
    state.counters["joints"] = joint_count;
}
BENCHMARK(BM_AnimatePlayersSystem)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
