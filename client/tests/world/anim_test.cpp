/*
 * Checks how a model's animation follows its movement, seat and attacks. Tests build a small model
 * hierarchy, change its components or send attack messages, then run one frame at a chosen time.
 * In a frame, trigger_attack_anims first marks the attacker as pending, and animate_walks then
 * binds the model to its player if needed and picks the clip. The results are read from AnimCtl
 * and from the player it points to.
 */
#include "world/anim.hpp"

#include "effects/fx_event.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "world/entities.hpp"
#include "world/world_fixture.hpp"

#include <gtest/gtest.h>

namespace client::world::anim {
namespace {

using entities::EntityId;
using entities::Moving;
using entities::Seated;

struct AnimTest : ::testing::Test, testing::WorldFixture {
    // Kept for the whole test, so that each system carries its own state from one frame to the
    // next.
    engine::SystemState walks;
    engine::SystemState triggers;

    AnimTest() {
        app.init_resource<engine::Assets<engine::AnimationGraph>>();
        app.add_message<effects::FxEvent>();
    }
    // A model root with clips 11..14 and, two levels down, the entity holding the player.
    engine::Entity model(const EntityId& id, bool with_player = true) {
        const engine::Entity root =
            world.spawn(id, AnimClips{{{{11}, {12}, {13}, {14}}}}, AnimCtl{}, Moving{});
        const engine::Entity armature = world.spawn_empty();
        world.set_parent(armature, root);
        // A sibling with no player below it, which the search for the player has to pass over.
        world.set_parent(world.spawn_empty(), root);
        if (with_player) world.set_parent(world.spawn(engine::AnimationPlayer{}), armature);
        return root;
    }
    // t is the absolute time and the step length is fixed, so tests can jump ahead freely.
    // Triggers run before walks so that an attack sent before the frame starts within it.
    void frame(float t) {
        clock(0.016f, t);
        run(trigger_attack_anims, triggers);
        run(animate_walks, walks);
    }
    const AnimCtl& ctl(engine::Entity e) { return *world.get<AnimCtl>(e); }
    // Valid only once the model is bound, since it follows AnimCtl's player link without a check.
    const engine::AnimationPlayer& player(engine::Entity e) {
        return *world.get<engine::AnimationPlayer>(*ctl(e).player);
    }
    // The one node playing, and whether it repeats.
    std::pair<std::uint32_t, bool> playing(engine::Entity e) {
        // Two clips playing at once is a failure, as is none. The pair returned for none, {0,
        // false}, matches no expected node, as those run from 1 to 4.
        const auto& p = player(e).playing();
        EXPECT_EQ(p.size(), 1u);
        if (p.empty()) return {0, false};
        return {p.begin()->first,
                p.begin()->second.repeat_mode == engine::RepeatAnimation::Forever};
    }
    void attack(shared::proto::TargetType type, std::string id) {
        effects::FxEvent::Attack a;
        a.attacker_type = type;
        a.attacker_id = std::move(id);
        world.write_message(effects::FxEvent{a});
    }
};

TEST_F(AnimTest, BindsToTheNestedPlayerAndStartsIdle) {
    const engine::Entity e = model(EntityId{EntityId::Player{"a:b"}});
    frame(0.0f);
    const AnimCtl& c = ctl(e);
    ASSERT_TRUE(c.player);
    // Nodes take the clips in slot order, so node 1 holds clip 11 and node 4 holds clip 14.
    EXPECT_EQ(c.walk_node, 1u);
    EXPECT_EQ(c.attack_node, 2u);
    EXPECT_EQ(c.idle_node, 3u);
    EXPECT_EQ(c.sit_node, 4u);
    const auto* handle = world.get<engine::AnimationGraphHandle>(*c.player);
    ASSERT_TRUE(handle);
    const auto* graph =
        world.resource<engine::Assets<engine::AnimationGraph>>().get(handle->handle);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->node(1)->clip->id, 11u);
    EXPECT_EQ(graph->node(4)->clip->id, 14u);
    EXPECT_EQ(c.state, state_idle);
    EXPECT_EQ(playing(e), std::make_pair(3u, true));
}

TEST_F(AnimTest, LoopFollowsSeatedAndMovingWithoutRestarting) {
    const engine::Entity e = model(EntityId{EntityId::Player{"a:b"}});
    frame(0.0f);
    world.get_mut<Moving>(e)->moving = true;
    frame(0.1f);
    EXPECT_EQ(ctl(e).state, state_walk);
    EXPECT_EQ(playing(e), std::make_pair(1u, true));
    // Marks the running loop. No system here advances playback, so the 0.3 stays exact unless the
    // loop is started again.
    world.get_mut<engine::AnimationPlayer>(*ctl(e).player)
        ->playing_mut()
        .begin()
        ->second.seek_time = 0.3f;
    frame(0.2f); // same condition: the loop runs on
    EXPECT_EQ(player(e).playing().begin()->second.seek_time, 0.3f);
    // Moving is still true, so this also shows that sitting wins over walking.
    world.insert(e, Seated{true});
    frame(0.3f);
    EXPECT_EQ(ctl(e).state, state_sit);
    EXPECT_EQ(playing(e), std::make_pair(4u, true));
}

TEST_F(AnimTest, AttackHoldsForItsTimeThenReturnsToTheLoop) {
    const engine::Entity e = model(EntityId{EntityId::Player{"a:b"}});
    world.insert(e, Seated{true});
    frame(1.0f);
    attack(shared::proto::TargetType::Player, "a:b");
    frame(1.1f);
    EXPECT_EQ(ctl(e).state, state_attack);
    EXPECT_FLOAT_EQ(ctl(e).attack_end, 1.1f + attack_hold_secs);
    EXPECT_EQ(playing(e), std::make_pair(2u, false));

    attack(shared::proto::TargetType::Player, "a:b"); // again within the hold: restarts it
    frame(1.3f);
    EXPECT_FLOAT_EQ(ctl(e).attack_end, 1.3f + attack_hold_secs);
    // The checks at 1.7 and 1.75 put the hold between 0.4 and 0.45 s. The first attack's hold
    // would have ended by 1.55, so attacking at 1.7 proves that the second one moved the end.
    frame(1.7f);
    EXPECT_EQ(ctl(e).state, state_attack);
    frame(1.75f);
    EXPECT_EQ(ctl(e).state, state_sit);
    EXPECT_EQ(playing(e), std::make_pair(4u, true));
}

TEST_F(AnimTest, UnboundModelKeepsItsPendingAttackUntilBound) {
    const engine::Entity e = model(EntityId{EntityId::Mob{5}}, false);
    attack(shared::proto::TargetType::Mob, "5");
    frame(0.0f);
    EXPECT_TRUE(ctl(e).attack_pending);
    EXPECT_EQ(ctl(e).state, state_none);
    // The player hangs directly under the root this time, so binding must not depend on a fixed
    // depth. No new attack is sent: the state comes from the flag kept since the first frame.
    world.set_parent(world.spawn(engine::AnimationPlayer{}), e);
    frame(0.5f);
    EXPECT_EQ(ctl(e).state, state_attack);
    EXPECT_FALSE(ctl(e).attack_pending);
}

TEST_F(AnimTest, AttackEventsNameTheirAttacker) {
    struct Case {
        shared::proto::TargetType type;
        const char* id;
        bool triggers_mob_17;
    };
    using shared::proto::TargetType;
    // Both type and id must match. A leading plus is accepted, while 4294967296 is one past the
    // largest 32-bit value and must not wrap round to another mob.
    for (const Case c :
         {Case{TargetType::Mob, "17", true}, Case{TargetType::Mob, "+17", true},
          Case{TargetType::Mob, "-17", false}, Case{TargetType::Mob, "17a", false},
          Case{TargetType::Mob, "4294967296", false}, Case{TargetType::Mob, "", false},
          Case{TargetType::Mob, "+", false}, Case{TargetType::Npc, "17", false},
          Case{TargetType::None, "17", false}, Case{TargetType::Player, "17", false}}) {
        // Built without a player on purpose: a bound model would start the attack in the same
        // frame and clear the flag before the check.
        const engine::Entity e = model(EntityId{EntityId::Mob{17}}, false);
        attack(c.type, c.id);
        frame(0.0f);
        EXPECT_EQ(ctl(e).attack_pending, c.triggers_mob_17) << c.id;
        world.despawn_recursive(e);
    }
}

} // namespace
} // namespace client::world::anim
