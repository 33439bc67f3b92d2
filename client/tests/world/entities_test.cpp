#include "world/entities.hpp"

#include "engine/core/transform.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "map/island.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "world/anim.hpp"
#include "world/assets.hpp"
#include "world/entity_cap.hpp"
#include "world/mod.hpp"
#include "world/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace client::world::entities {
namespace {

using shared::proto::CharacterSnapshot;
using shared::proto::MobKind;
using shared::proto::MobSnapshot;
using shared::proto::NpcSnapshot;

// Distinct handles for every asset, so the tests can tell which one an entity got.
assets::WorldAssets fake_assets() {
    assets::WorldAssets a;
    std::uint32_t id = 1;
    for (auto* s : {&a.player_scene, &a.skeleton_scene, &a.goblin_scene, &a.orc_scene,
                    &a.ghoul_scene, &a.vendor_scene})
        s->id = id++;
    for (auto& c : a.player_clips)
        c.id = id++;
    for (auto& kind : a.mob_clips)
        for (auto& c : kind)
            c.id = id++;
    return a;
}

struct EntitiesTest : ::testing::Test, testing::WorldFixture {
    EntitiesTest() {
        world.insert_resource(fake_assets());
        state::Session session;
        session.account = "Ann";
        session.character = "Hero";
        world.insert_resource(std::move(session));
        world.insert_resource(state::WorldState{});
    }
    shared::proto::WorldSnapshot& snap() {
        auto& ws = world.resource_mut<state::WorldState>();
        ws.loaded = true;
        return ws.snapshot;
    }
    void character(const std::string& key, float x, float z, bool seated = false) {
        CharacterSnapshot c;
        c.position = {x, z};
        c.seated = seated;
        snap().characters.insert_or_assign(key, c);
    }
    void mob(std::uint32_t id, MobKind kind, float x, float z) {
        MobSnapshot m;
        m.kind = kind;
        m.position = {x, z};
        snap().mobs.insert_or_assign(id, m);
    }
    std::optional<engine::Entity> find(const EntityId& id) {
        for (auto [e, eid] : world.query<engine::Entity, const EntityId>())
            if (eid == id) return e;
        return std::nullopt;
    }
    void sync(float dt = 0.016f) {
        clock(dt);
        run(sync_entities);
    }
};

TEST_F(EntitiesTest, SpawnsEachSnapshotMapWithItsModelClipsAndMarks) {
    character("ann:hero", 160.0f, 244.0f, true);
    character("Ann:Hero", 161.0f, 244.0f); // differs only by case: not the own character
    mob(7, MobKind::Orc, 150.5f, 240.25f);
    NpcSnapshot npc;
    npc.position = {158.0f, 250.0f};
    npc.facing = 1.0f;
    snap().npcs.insert_or_assign("vendor_1", npc);
    sync();

    const auto& a = world.resource<assets::WorldAssets>();
    const auto me = find(EntityId{EntityId::Player{"ann:hero"}});
    const auto other = find(EntityId{EntityId::Player{"Ann:Hero"}});
    const auto orc = find(EntityId{EntityId::Mob{7}});
    const auto vendor = find(EntityId{EntityId::Npc{"vendor_1"}});
    ASSERT_TRUE(me && other && orc && vendor);
    EXPECT_FALSE(find(EntityId{EntityId::Player{"7"}})); // a mob id is no character key

    EXPECT_TRUE(world.has<LocalPlayer>(*me));
    EXPECT_FALSE(world.has<LocalPlayer>(*other));
    EXPECT_EQ(world.get<engine::SceneRoot>(*me)->handle, a.player_scene);
    EXPECT_EQ(world.get<engine::SceneRoot>(*orc)->handle, a.orc_scene);
    EXPECT_EQ(world.get<engine::SceneRoot>(*vendor)->handle, a.vendor_scene);
    EXPECT_TRUE(world.get<Seated>(*me)->value);
    EXPECT_FALSE(world.get<Seated>(*other)->value);
    EXPECT_FALSE(world.has<Seated>(*orc));
    EXPECT_FALSE(world.has<Seated>(*vendor));
    EXPECT_EQ(world.get<anim::AnimClips>(*me)->clips, a.player_clips);
    const auto& orc_clips = a.mob_clips[2];
    const std::array<engine::Handle<engine::AnimationClip>, 4> mob_slots{
        orc_clips[0], orc_clips[1], orc_clips[2], orc_clips[2]};
    EXPECT_EQ(world.get<anim::AnimClips>(*orc)->clips, mob_slots);
    EXPECT_EQ(world.get<anim::AnimCtl>(*orc)->state, 0);
    EXPECT_FALSE(world.has<anim::AnimCtl>(*vendor));
    EXPECT_FALSE(world.has<Moving>(*vendor));
    for (auto e : {*me, *other, *orc, *vendor})
        EXPECT_TRUE(world.has<GameEntity>(e));

    // Placed exactly at the server position on the ground, turned to the server facing.
    const auto& t = *world.get<engine::Transform>(*orc);
    EXPECT_EQ(t.translation,
              glm::vec3(150.5f, shared::map::ground_height(150.5f, 240.25f), 240.25f));
    const auto& vt = *world.get<engine::Transform>(*vendor);
    EXPECT_FLOAT_EQ(vt.rotation.y, std::sin(0.5f));
    EXPECT_FLOAT_EQ(vt.rotation.w, std::cos(0.5f));
    EXPECT_NEAR(yaw_of(vt.rotation), 1.0f, 1e-6f);
}

TEST_F(EntitiesTest, LeavingAndReturningIdentitiesDespawnAndSpawnAfresh) {
    character("ann:hero", 160.0f, 244.0f, true);
    mob(3, MobKind::Goblin, 150.0f, 240.0f);
    sync();
    const auto first = find(EntityId{EntityId::Mob{3}});
    ASSERT_TRUE(first);
    world.get_mut<anim::AnimCtl>(*first)->state = 2;

    // Seated rewritten; a changed mob kind keeps its model.
    character("ann:hero", 160.0f, 244.0f, false);
    mob(3, MobKind::Ghoul, 150.0f, 240.0f);
    sync();
    EXPECT_FALSE(world.get<Seated>(*find(EntityId{EntityId::Player{"ann:hero"}}))->value);
    EXPECT_EQ(find(EntityId{EntityId::Mob{3}}), first);
    EXPECT_EQ(world.get<engine::SceneRoot>(*first)->handle,
              world.resource<assets::WorldAssets>().goblin_scene);

    snap() = {};
    sync();
    EXPECT_EQ(world.query<const EntityId>().count(), 0u);
    EXPECT_FALSE(world.alive(*first));

    mob(3, MobKind::Goblin, 150.0f, 240.0f);
    sync();
    const auto again = find(EntityId{EntityId::Mob{3}});
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *first);
    EXPECT_EQ(world.get<anim::AnimCtl>(*again)->state, 0);
}

TEST_F(EntitiesTest, WaitsForAssetsAndTheFirstSnapshot) {
    character("ann:hero", 160.0f, 244.0f);
    world.resource_mut<state::WorldState>().loaded = false;
    sync();
    EXPECT_EQ(world.query<const EntityId>().count(), 0u);
    world.resource_mut<state::WorldState>().loaded = true;
    world.remove_resource<assets::WorldAssets>();
    sync();
    EXPECT_EQ(world.query<const EntityId>().count(), 0u);
}

TEST_F(EntitiesTest, WalkingMarkFollowsServerMoves) {
    mob(1, MobKind::Skeleton, 150.0f, 240.0f);
    sync();
    const engine::Entity e = *find(EntityId{EntityId::Mob{1}});
    auto moving = [&] { return *world.get<Moving>(e); };

    mob(1, MobKind::Skeleton, 150.5f, 240.0f); // a move: the mark restarts
    sync(0.1f);
    EXPECT_TRUE(moving().moving);
    EXPECT_EQ(moving().since, 0.0f);

    // Still: counts up; walking while within 0.18 s or still trailing the server position.
    world.get_mut<engine::Transform>(e)->translation =
        glm::vec3(150.5f, shared::map::ground_height(150.5f, 240.0f), 240.0f);
    sync(0.1f);
    EXPECT_TRUE(moving().moving);
    EXPECT_FLOAT_EQ(moving().since, 0.1f);
    sync(0.1f);
    EXPECT_FALSE(moving().moving);

    mob(1, MobKind::Skeleton, 150.5005f, 240.0f); // under 0.001 units: no restart
    sync(0.1f);
    EXPECT_FALSE(moving().moving);
    EXPECT_FLOAT_EQ(moving().since, 0.3f);

    // Trailing by more than sqrt(0.004) keeps walking after 0.18 s.
    world.get_mut<engine::Transform>(e)->translation.x -= 0.1f;
    sync(0.1f);
    EXPECT_TRUE(moving().moving);
}

struct LerpCase {
    bool mob;
    float gap;      // units behind, along x
    float expected; // units moved in one 0.01 s frame
};

TEST_F(EntitiesTest, GlidesAtTheSpeedOfItsKindAndSnapsFromAfar) {
    for (const LerpCase c :
         {LerpCase{false, 3.0f, 3.0f}, LerpCase{false, 2.0f, 0.15f}, LerpCase{true, 2.0f, 0.025f},
          LerpCase{false, 1.0f, 0.1f}, LerpCase{false, 0.4f, 0.06f}, LerpCase{true, 0.4f, 0.01f},
          LerpCase{false, 0.00005f, 0.0f}}) {
        const EntityId id = c.mob ? EntityId{EntityId::Mob{1}} : EntityId{EntityId::Npc{"n"}};
        engine::Transform t = engine::Transform::from_xyz(100.0f - c.gap, 0.0f, 50.0f);
        const engine::Entity e =
            world.spawn(id, RenderTarget{{100.0f, 0.0f, 50.0f}}, YawTarget{0.0f}, t);
        clock(0.01f);
        run(lerp_to_target);
        EXPECT_NEAR(world.get<engine::Transform>(e)->translation.x - (100.0f - c.gap), c.expected,
                    1e-4f)
            << "mob " << c.mob << " gap " << c.gap;
        world.despawn(e);
    }
}

TEST_F(EntitiesTest, TurnsThroughTheSmallerAngle) {
    engine::Transform t;
    t.rotation = glm::quat(std::cos(1.5f), 0.0f, std::sin(1.5f), 0.0f); // yaw 3.0
    const engine::Entity e =
        world.spawn(EntityId{EntityId::Npc{"n"}}, RenderTarget{}, YawTarget{-3.0f}, t);
    clock(0.016f);
    run(lerp_to_target);
    const float k = 1.0f - std::exp(-12.0f * 0.016f);
    const float turned = yaw_of(world.get<engine::Transform>(e)->rotation);
    const float expected = 3.0f + (6.2831855f - 6.0f) * k; // past pi: reads as negative
    EXPECT_NEAR(std::remainder(turned - expected, 6.2831855f), 0.0f, 1e-4f);
}

// One system state across runs, as in the app: what sync_entities remembers between
// snapshots (keys by position, cell heights, component slots) must never hand an entry's move to
// another entity or a stale ground height.
TEST_F(EntitiesTest, RunAfterRunEachEntryMovesItsOwnEntityOntoTheGround) {
    struct Step {
        std::vector<std::pair<std::string, glm::vec2>> characters;
        std::vector<std::pair<std::uint32_t, glm::vec2>> mobs;
    };
    // Around (273, 140) the ground slopes differently from one cell to the next.
    const Step steps[] = {
        {{{"b", {272.2f, 136.3f}}, {"c", {273.7f, 137.9f}}}, {{5, {274.5f, 143.5f}}}},
        // Moves within the same cells.
        {{{"b", {272.4f, 136.1f}}, {"c", {273.9f, 137.2f}}}, {{5, {274.1f, 143.9f}}}},
        // A new key ahead of the others shifts their positions in the snapshot.
        {{{"a", {275.5f, 146.5f}}, {"b", {272.5f, 136.2f}}, {"c", {273.8f, 137.3f}}},
         {{4, {273.0f, 138.0f}}, {5, {274.2f, 143.8f}}}},
        // A different key where "b" stood.
        {{{"a", {275.5f, 146.5f}}, {"bb", {272.5f, 136.2f}}, {"c", {273.8f, 137.3f}}},
         {{4, {273.0f, 138.0f}}, {5, {274.2f, 143.8f}}}},
        // The same keys: moves across cells, one off the map.
        {{{"a", {274.5f, 145.5f}}, {"bb", {272.5f, 136.2f}}, {"c", {273.3f, 138.7f}}},
         {{4, {-3.5f, 138.0f}}, {5, {273.2f, 144.9f}}}},
        // Back again, in new cells.
        {{{"a", {274.5f, 145.5f}}, {"c", {272.0f, 137.0f}}}, {{4, {273.0f, 138.0f}}}},
    };
    engine::SystemState state;
    int n = 0;
    for (const Step& step : steps) {
        snap() = {};
        for (const auto& [key, p] : step.characters)
            character(key, p.x, p.y);
        for (const auto& [id, p] : step.mobs)
            mob(id, MobKind::Goblin, p.x, p.y);
        // Twice per snapshot: spawned entities are first updated on the run after their spawn.
        for (int again = 0; again < 2; ++again) {
            clock(0.016f);
            run(sync_entities, state);
        }
        const auto on_ground = [&](const EntityId& id, glm::vec2 p) {
            const auto e = find(id);
            ASSERT_TRUE(e) << "step " << n;
            EXPECT_EQ(world.get<RenderTarget>(*e)->position,
                      glm::vec3(p.x, shared::map::ground_height(p.x, p.y), p.y))
                << "step " << n;
        };
        for (const auto& [key, p] : step.characters)
            on_ground(EntityId{EntityId::Player{key}}, p);
        for (const auto& [id, p] : step.mobs)
            on_ground(EntityId{EntityId::Mob{id}}, p);
        EXPECT_EQ(world.query<const EntityId>().count(), step.characters.size() + step.mobs.size())
            << "step " << n;
        ++n;
    }
}

TEST(EntityIdHash, EqualIdsHashAlikeAndKindsStayApart) {
    std::unordered_set<EntityId> ids{EntityId{EntityId::Player{"7"}}, EntityId{EntityId::Mob{7}},
                                     EntityId{EntityId::Npc{"7"}}};
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.contains(EntityId{EntityId::Mob{7}}));
    EXPECT_FALSE(ids.contains(EntityId{EntityId::Mob{8}}));
}

} // namespace
} // namespace client::world::entities

namespace client::world::entities {
namespace {

TEST_F(EntitiesTest, PastTheCapOnlyTheNearestToTheOwnCharacterGetEntities) {
    using entity_cap::max_world_entities;
    // The own character stands far from the origin; mobs lie on a line running away from it,
    // and the snapshot also holds mobs in a far corner and one with a position that is no number.
    character("ann:hero", 200.0f, 200.0f);
    for (std::uint32_t i = 0; i < max_world_entities + 500; ++i)
        mob(i, MobKind::Goblin, 200.0f + 0.1f * static_cast<float>(i), 200.0f);
    mob(900000, MobKind::Orc, std::nanf(""), 200.0f);
    sync();

    std::size_t count = 0;
    for (auto [id] : world.query<const EntityId>()) {
        (void)id;
        ++count;
    }
    EXPECT_EQ(count, max_world_entities);
    EXPECT_TRUE(find(EntityId{EntityId::Player{"ann:hero"}}));
    EXPECT_TRUE(find(EntityId{EntityId::Mob{0}}));
    EXPECT_TRUE(find(EntityId{EntityId::Mob{max_world_entities - 2}}));
    EXPECT_FALSE(find(EntityId{EntityId::Mob{max_world_entities - 1}}));
    EXPECT_FALSE(find(EntityId{EntityId::Mob{900000}}));

    // When the own character walks to the far end, the entities follow it.
    character("ann:hero", 200.0f + 0.1f * static_cast<float>(max_world_entities + 499), 200.0f);
    sync();
    EXPECT_TRUE(find(EntityId{EntityId::Mob{max_world_entities + 499}}));
    EXPECT_FALSE(find(EntityId{EntityId::Mob{0}}));

    // Under the cap nothing is left out.
    snap() = {};
    character("ann:hero", 0.0f, 0.0f);
    mob(1, MobKind::Goblin, 1000.0f, 1000.0f);
    sync();
    EXPECT_TRUE(find(EntityId{EntityId::Mob{1}}));
}

} // namespace
} // namespace client::world::entities
