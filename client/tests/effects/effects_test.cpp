/*
 * Checks how combat events become short-lived visuals: spawn_fx turns each FxEvent into a floating
 * number and, for attacks, also a sword arc; update_fx then moves, fades and ends them, and
 * cap_live_effects trims the crowd to its limits. Most tests run these systems one at a time on a
 * small world, setting the frame time with clock(), while EffectMaterials steps the whole game.
 * spawn_fx depends on the SwingMesh resource that init_effects provides. Each arc owns a material
 * in the shared store, so arcs and materials must come and go together.
 */
#include "effects/effect_cap.hpp"
#include "effects/mod.hpp"

#include "effects/fx_event.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/components.hpp"
#include "map/island.hpp"
#include "state/app_state.hpp"
#include "ui/hud/game_fixture.hpp"
#include "world/camera.hpp"
#include "world/mod.hpp"
#include "world/world_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace client::effects {
namespace {

using shared::proto::TargetType;

// The sector is a strip of 25 inner and outer vertex pairs, which makes 50 vertices. The 24 quads
// between them take two triangles each: 24 * 6 = 144 indices.
TEST(SwingMesh, IsARingSectorOf50VerticesAnd144Indices) {
    const engine::Mesh m = build_swing_mesh();
    ASSERT_EQ(m.positions.size(), 50u);
    ASSERT_EQ(m.normals.size(), 50u);
    ASSERT_EQ(m.colors.size(), 50u);
    EXPECT_TRUE(m.uv0.empty());
    const auto& idx = std::get<engine::Indices32>(m.indices);
    ASSERT_EQ(idx.size(), 144u);
    // The first quad joins pair (0, 1) to pair (2, 3). Each further quad starts two vertices
    // later, so the last starts at 46 and its final index is 46 + 2 = 48.
    EXPECT_EQ((std::vector<std::uint32_t>(idx.begin(), idx.begin() + 6)),
              (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(idx.back(), 48u);
    // Inner first at -60 degrees, outer last at +60 degrees.
    EXPECT_NEAR(m.positions[0].x, 0.35f, 1e-5f);
    // The inner radius is 0.7: 0.7 * cos(60) = 0.35 and 0.7 * sin(60) = 0.606. The outer radius is
    // 1.6, giving 0.8 and 1.386 at the other end.
    EXPECT_NEAR(m.positions[0].z, -0.60621778f, 1e-5f);
    EXPECT_NEAR(m.positions[49].x, 0.8f, 1e-5f);
    EXPECT_NEAR(m.positions[49].z, 1.3856406f, 1e-5f);
    // Odd indices are outer vertices. Index 25 belongs to pair 12, and at 5 degrees a step that is
    // -60 + 12 * 5 = 0 degrees.
    EXPECT_NEAR(m.positions[25].x, 1.6f, 1e-5f); // outer at 0 degrees
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(m.positions[i].y, 0.0f);
        EXPECT_EQ(m.normals[i], glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(m.colors[i], glm::vec4(1.0f));
    }
}

struct EffectsTest : ::testing::Test, testing::WorldFixture {
    // Kept across calls of spawn(), so that a second call reads only the events written since the
    // first and does not spawn the old ones again.
    engine::SystemState spawn_state;
    EffectsTest() {
        app.add_message<FxEvent>();
        world.init_resource<engine::Assets<engine::Mesh>>();
        world.init_resource<engine::Assets<engine::StandardMaterial>>();
        run(init_effects);
    }
    void send(FxEvent::Attack a) { world.write_message(FxEvent{std::move(a)}); }
    void spawn() { run(spawn_fx, spawn_state); }
    template <class C>
    std::vector<engine::Entity> all() {
        // The entities are collected first, so a test can despawn or change them without a query
        // still running.
        std::vector<engine::Entity> out;
        for (auto [e] : world.query<engine::Entity>(engine::With<C>{}))
            out.push_back(e);
        return out;
    }
    // A camera above (160, 244) and an 800 x 600 window.
    void add_camera() {
        engine::Window w;
        w.resolution.physical_width = 800;
        w.resolution.physical_height = 600;
        world.spawn(w, engine::PrimaryWindow{});
        // The camera looks down towards smaller x and z, so a point with larger x and z, past the
        // camera, lies behind it.
        engine::Transform t = engine::Transform::from_xyz(170.0f, 20.0f, 254.0f);
        t.look_at({160.0f, 0.0f, 244.0f});
        world.spawn(world::camera::GameCamera{}, engine::Camera{}, t,
                    engine::GlobalTransform{t.matrix()});
    }
};

// The three events share a target point but differ in kind: each gives a number, and only the
// attack adds an arc.
TEST_F(EffectsTest, EventsBecomeArcsAndNumbersInArrivalOrder) {
    ASSERT_TRUE(world.has_resource<SwingMesh>());
    FxEvent::Attack a;
    a.attacker_id = "3";
    a.attacker_type = TargetType::Npc; // any attacker gets an arc
    a.attacker_pos = {150.0f, 240.0f};
    a.target_pos = {150.0f, 241.0f};
    a.damage = 0;
    send(a);
    world.write_message(FxEvent{FxEvent::Heal{{150.0f, 241.0f}, -5}});
    world.write_message(FxEvent{FxEvent::Xp{{150.0f, 241.0f}, 12}});
    spawn();

    const auto arcs = all<SwordSwing>();
    ASSERT_EQ(arcs.size(), 1u);
    // The yaw is atan2 of the z difference over the x difference from attacker to target. Here the
    // target is one unit further along z, so it is a quarter turn.
    const float a_expected = std::atan2(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(world.get<SwordSwing>(arcs[0])->base_yaw, a_expected);
    EXPECT_FLOAT_EQ(world.get<SwordSwing>(arcs[0])->remaining, 0.3f);
    const auto& t = *world.get<engine::Transform>(arcs[0]);
    // The arc stands at the attacker, 0.9 above the ground there, while the numbers below stand
    // over the target point.
    EXPECT_EQ(t.translation,
              glm::vec3(150.0f, shared::map::ground_height(150.0f, 240.0f) + 0.9f, 240.0f));
    EXPECT_TRUE(world.has<world::GameEntity>(arcs[0]));
    const auto& mats = world.resource<engine::Assets<engine::StandardMaterial>>();
    const auto* mat = mats.get(world.get<engine::MeshMaterial3d>(arcs[0])->handle);
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->base_color, engine::Color::srgb(1.0f, 0.95f, 0.6f, 0.55f));
    EXPECT_EQ(mat->alpha_mode, engine::AlphaMode::Blend);
    EXPECT_TRUE(mat->unlit);

    struct Number {
        std::string text;
        engine::Color colour;
        float size;
        float lift;
    };
    // Zero damage still shows a number. The plus sign is put before the amount whatever its sign,
    // hence "+-5". Xp floats 0.4 higher than the others, so it does not cover a number at the same
    // point.
    const std::vector<Number> expected{
        {"0", engine::Color::white(), 20.0f, 1.6f},
        {"+-5", engine::Color::srgb(0.2f, 0.9f, 0.2f), 18.0f, 1.6f},
        {"+12 XP", engine::Color::srgb(0.8f, 0.3f, 1.0f), 18.0f, 2.0f},
    };
    const auto numbers = all<FloatingNumber>();
    ASSERT_EQ(numbers.size(), expected.size());
    const float ground = shared::map::ground_height(150.0f, 241.0f);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const engine::Entity e = numbers[i];
        EXPECT_EQ(world.get<engine::ui::Text>(e)->text, expected[i].text);
        EXPECT_EQ(world.get<engine::ui::TextColor>(e)->color, expected[i].colour);
        EXPECT_EQ(world.get<engine::ui::TextFont>(e)->size, expected[i].size);
        EXPECT_EQ(world.get<FloatingNumber>(e)->pos,
                  glm::vec3(150.0f, ground + expected[i].lift, 241.0f));
        EXPECT_EQ(world.get<engine::ui::Node>(e)->position_type,
                  engine::ui::PositionType::Absolute);
    }
}

// A heal needs no mesh, yet its number is missing too: without the resource spawn_fx makes nothing
// at all.
TEST_F(EffectsTest, WithoutTheMeshNothingIsRead) {
    world.remove_resource<SwingMesh>();
    world.write_message(FxEvent{FxEvent::Heal{{1.0f, 1.0f}, 5}});
    spawn();
    EXPECT_TRUE(all<FloatingNumber>().empty());
}

// An arc lives 0.3 seconds. Its yaw offset starts at 60 degrees and passes zero half way, while
// its alpha falls in step with the time left, from 0.55 to 0.275 at half time.
TEST_F(EffectsTest, ArcsSweepFadeAndEnd) {
    FxEvent::Attack a;
    a.attacker_pos = {150.0f, 240.0f};
    a.target_pos = {150.0f, 240.0f}; // same point: atan2(0, 0) = 0
    send(a);
    send(a);
    spawn();
    const auto arcs = all<SwordSwing>();
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(world.get<SwordSwing>(arcs[0])->base_yaw, 0.0f);
    world.get_mut<SwordSwing>(arcs[1])->remaining = 0.15f; // half way
    // With no time passing, update_fx poses each arc for exactly the remaining time set above.
    clock(0.0f);
    run(update_fx);
    const auto& mats = world.resource<engine::Assets<engine::StandardMaterial>>();
    auto alpha = [&](engine::Entity e) {
        return mats.get(world.get<engine::MeshMaterial3d>(e)->handle)->base_color.a;
    };
    auto yaw = [&](engine::Entity e) {
        const glm::quat q = world.get<engine::Transform>(e)->rotation;
        // The rotation is about the y axis alone, so twice atan2(y, w) gives the angle back.
        return 2.0f * std::atan2(q.y, q.w);
    };
    EXPECT_NEAR(yaw(arcs[0]), 60.0f * 0.017453292f, 1e-5f); // starts 60 degrees off
    EXPECT_NEAR(alpha(arcs[0]), 0.55f, 1e-6f);
    EXPECT_NEAR(yaw(arcs[1]), 0.0f, 1e-5f);
    EXPECT_NEAR(alpha(arcs[1]), 0.275f, 1e-6f);

    clock(0.5f); // past the end: gone, and its material with it
    world.despawn(arcs[1]);
    // The handle is copied before the update because the component that holds it disappears with
    // the entity.
    const auto handle = world.get<engine::MeshMaterial3d>(arcs[0])->handle;
    run(update_fx);
    EXPECT_FALSE(world.alive(arcs[0]));
    EXPECT_FALSE(mats.contains(handle));
}

TEST_F(EffectsTest, NumbersRiseFadeAndHideBehindTheCamera) {
    world.write_message(FxEvent{FxEvent::Xp{{160.0f, 244.0f}, 3}});
    spawn();
    const engine::Entity n = all<FloatingNumber>().at(0);

    // The frame time stays at 0.5 for both updates below, so the first one leaving the number at
    // 1.0 is due to the missing camera.
    clock(0.5f);
    run(update_fx); // no camera: nothing moves or ages
    EXPECT_EQ(world.get<FloatingNumber>(n)->remaining, 1.0f);

    add_camera();
    run(update_fx);
    // One second of life less 0.5 leaves 0.5, and the alpha equals that remaining time.
    EXPECT_FLOAT_EQ(world.get<FloatingNumber>(n)->remaining, 0.5f);
    EXPECT_FLOAT_EQ(world.get<engine::ui::TextColor>(n)->color.a, 0.5f);
    const auto& node = *world.get<engine::ui::Node>(n);
    EXPECT_EQ(node.left.kind, engine::ui::ValKind::Px);
    EXPECT_GT(node.left.value, 0.0f);
    EXPECT_GT(node.top.value, 0.0f);

    world.get_mut<FloatingNumber>(n)->pos = {200.0f, 0.0f, 300.0f}; // behind the camera
    // node refers to the live component, so the old top is copied out before the update. Only left
    // is moved when the number is behind the camera.
    const float top = node.top.value;
    clock(0.1f);
    run(update_fx);
    EXPECT_EQ(world.get<engine::ui::Node>(n)->left.value, -10000.0f);
    EXPECT_EQ(world.get<engine::ui::Node>(n)->top.value, top);

    // 0.5 - 0.1 - 0.4 leaves nothing, and the number ends even though it is still out of sight.
    clock(0.4f);
    run(update_fx);
    EXPECT_FALSE(world.alive(n));
}

TEST_F(EffectsTest, NumbersArePlacedBeforeTheyAreFirstDrawn) {
    // Without a camera a new number waits out of sight rather than in the corner.
    world.write_message(FxEvent{FxEvent::Heal{{160.0f, 244.0f}, 3}});
    spawn();
    const engine::Entity hidden = all<FloatingNumber>().at(0);
    EXPECT_EQ(world.get<engine::ui::Node>(hidden)->left, engine::ui::Val::px(-10000.0f));
    world.despawn(hidden);

    add_camera();
    world.write_message(FxEvent{FxEvent::Xp{{160.0f, 244.0f}, 3}});
    spawn();
    const engine::Entity n = all<FloatingNumber>().at(0);
    // The expected place is worked out from the number's own position with the same camera and
    // window size. update_fx has not run, so spawn_fx itself must have placed the number.
    glm::vec2 want{};
    for (auto [c, g] : world.query<const engine::Camera, const engine::GlobalTransform>())
        want =
            engine::world_to_viewport(c, g, {800, 600}, world.get<FloatingNumber>(n)->pos).value();
    const auto& node = *world.get<engine::ui::Node>(n);
    EXPECT_EQ(node.left, engine::ui::Val::px(want.x));
    EXPECT_EQ(node.top, engine::ui::Val::px(want.y));
}

// The whole game: the material store holds one effect material per live arc, while arcs come,
// end and are cleared with the game.
TEST(EffectMaterials, GoWithTheirArcs) {
    ui::hud::testing::GameFixture g(false);
    engine::World& w = g.h.world();
    // Loading has to finish before the baseline is taken; a material arriving later would be
    // counted as an arc's.
    ASSERT_TRUE(g.h.wait_until([&] { return w.resource<engine::AssetServer>().pending() == 0; }));
    g.h.step();
    const auto& materials = w.resource<engine::Assets<engine::StandardMaterial>>();
    const std::size_t baseline = materials.size();
    const auto arcs = [&] { return w.query<const SwordSwing>().count(); };
    FxEvent::Attack a;
    a.attacker_pos = {160.0f, 244.0f};
    a.target_pos = {161.0f, 244.0f};
    for (int frame = 0; frame < 40; ++frame) {
        // Single and double attacks at frames 0, 5 and 12 let arcs of different ages overlap, and
        // the frames left over are enough for the last one to end.
        const int attacks = frame == 0 ? 1 : frame == 5 ? 2 : frame == 12 ? 1 : 0;
        for (int i = 0; i < attacks; ++i)
            w.write_message(FxEvent{a});
        g.h.step();
        // Checked after every step, so a material that outlives its arc by even one frame shows
        // up.
        ASSERT_EQ(materials.size() - baseline, arcs()) << "frame " << frame;
    }
    EXPECT_EQ(arcs(), 0u);
    EXPECT_EQ(materials.size(), baseline);

    w.write_message(FxEvent{a});
    w.write_message(FxEvent{a});
    g.h.step();
    ASSERT_EQ(arcs(), 2u);
    // Two arcs are still live when the game is left, so this covers clearing by the state change,
    // not by running out of time.
    w.resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Intro);
    g.h.step();
    EXPECT_EQ(arcs(), 0u);
    EXPECT_EQ(materials.size(), baseline);
}

} // namespace
} // namespace client::effects

namespace client::effects {
namespace {

TEST_F(EffectsTest, LiveEffectsAreBoundedAndTheOldestGoFirst) {
    // A burst larger than the caps: only its newest events become effects.
    for (int i = 0; i < 1000; ++i)
        send({"7", {150.0f, 240.0f}, {151.0f, 240.0f}, i, shared::proto::TargetType::Mob});
    spawn();
    // cap_live_effects has not run yet, so this bound comes from spawn_fx limiting its own burst.
    EXPECT_EQ(all<SwordSwing>().size(), max_live_swings);
    ASSERT_EQ(all<FloatingNumber>().size(), max_live_numbers);
    std::vector<std::string> texts;
    for (auto [t] : world.query<const engine::ui::Text>(engine::With<FloatingNumber>{}))
        texts.push_back(t.text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "999"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 0);

    // Aged effects plus a new burst: the cap removes the oldest, whatever arrived last.
    for (auto [n] : world.query<FloatingNumber>())
        n->remaining = 0.5f;
    for (auto [s] : world.query<SwordSwing>())
        s->remaining = 0.1f;
    for (int i = 0; i < 10; ++i)
        send({"7", {150.0f, 240.0f}, {151.0f, 240.0f}, 5000 + i, shared::proto::TargetType::Mob});
    spawn();
    // New effects come on top of a full set, and this pass brings the total back to the caps.
    run(cap_live_effects);
    EXPECT_EQ(all<SwordSwing>().size(), max_live_swings);
    EXPECT_EQ(all<FloatingNumber>().size(), max_live_numbers);
    // This store starts empty and only arcs add to it, so its size must equal the number of arcs
    // left.
    EXPECT_EQ(world.resource<engine::Assets<engine::StandardMaterial>>().size(), max_live_swings)
        << "a removed arc takes its material along";
    int fresh = 0;
    for (auto [n] : world.query<const FloatingNumber>())
        fresh += n.remaining == 1.0f;
    // No update has aged the new numbers, so they still hold exactly 1.0. All ten surviving shows
    // that the removed ones were aged.
    EXPECT_EQ(fresh, 10);

    // Under the caps nothing is removed.
    run(cap_live_effects);
    EXPECT_EQ(all<FloatingNumber>().size(), max_live_numbers);
}

} // namespace
} // namespace client::effects
