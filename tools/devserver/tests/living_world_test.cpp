#include "devserver/living_world.hpp"

#include "map/island.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace devserver {
namespace {

using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using shared::proto::TargetType;

shared::proto::CharacterSnapshot hero() {
    shared::proto::CharacterSnapshot me;
    me.key = "ann:bo";
    me.position = {160.0f, 244.0f};
    me.health = 100;
    me.max_health = 100;
    return me;
}

const shared::proto::WorldSnapshot& last_snapshot(const std::vector<ServerMessage>& out) {
    return std::get<ServerMessage::WorldState>(out.back().value).data;
}

TEST(LivingWorld, PopulatesThreeMobsOfEachKindAndAVendorNearTheStart) {
    LivingWorld w(hero());
    const auto& snap = w.snapshot();
    ASSERT_EQ(snap.mobs.size(), 12u);
    int kinds[4] = {};
    for (const auto& [id, mob] : snap.mobs) {
        ++kinds[static_cast<int>(mob.kind)];
        const float d = std::hypot(mob.position.x - 160.0f, mob.position.y - 244.0f);
        EXPECT_GE(d, 4.0f);
        EXPECT_LE(d, 9.0f);
        EXPECT_GT(mob.health, 0);
        EXPECT_NE(shared::map::tile_kind(static_cast<int>(mob.position.x),
                                         static_cast<int>(mob.position.y)),
                  shared::map::TileKind::Water);
    }
    for (int k : kinds)
        EXPECT_EQ(k, 3);
    ASSERT_TRUE(snap.npcs.contains(vendor_key));
    EXPECT_FALSE(snap.npcs.at(vendor_key).stock.empty());
}

TEST(LivingWorld, SameSeedSameWorld) {
    LivingWorld a(hero());
    LivingWorld b(hero());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.tick(0.1f), b.tick(0.1f));
    EXPECT_NE(a.snapshot(), LivingWorld(hero()).snapshot()); // the mobs wandered
}

TEST(LivingWorld, MoveWalksThePlayerUntilStopped) {
    LivingWorld w(hero());
    w.apply({ClientMessage::Move{{0.0f, -1.0f}}});
    w.tick(0.1f);
    w.tick(0.1f);
    w.apply({ClientMessage::Move{{0.0f, 0.0f}}});
    const auto out = w.tick(0.1f);
    EXPECT_NEAR(last_snapshot(out).characters.at("ann:bo").position.y, 244.0f - 0.8f, 1e-4f);
}

TEST(LivingWorld, ATargetedMobNearbyFightsBackUntilSlain) {
    LivingWorld w(hero());
    // Walk next to mob 1 and target it.
    const auto mob = w.snapshot().mobs.at(1).position;
    w.apply({ClientMessage::SetTarget{TargetType::Mob, "1"}});
    const float dx = mob.x - 160.0f, dz = mob.y - 244.0f;
    const float len = std::hypot(dx, dz);
    w.apply({ClientMessage::Move{{dx / len, dz / len}}});
    int attacks = 0, heals = 0, xp = 0;
    for (int i = 0; i < 600 && xp == 0; ++i) {
        const auto& snap = w.snapshot();
        const auto me = snap.characters.at("ann:bo").position;
        const auto m = snap.mobs.at(1).position;
        if (std::hypot(m.x - me.x, m.y - me.y) < 1.0f) w.apply({ClientMessage::Move{{0, 0}}});
        for (const auto& msg : w.tick(0.1f)) {
            attacks += std::holds_alternative<ServerMessage::Attack>(msg.value);
            heals += std::holds_alternative<ServerMessage::Heal>(msg.value);
            xp += std::holds_alternative<ServerMessage::Xp>(msg.value);
        }
    }
    EXPECT_GT(attacks, 2);
    EXPECT_GT(heals, 0);
    EXPECT_EQ(xp, 1);

    // A target out of range: no blows.
    w.apply({ClientMessage::SetTarget{TargetType::Mob, "7"}});
    w.apply({ClientMessage::Move{{0, 0}}});
    for (int i = 0; i < 30; ++i) {
        for (const auto& msg : w.tick(0.1f))
            EXPECT_TRUE(std::holds_alternative<ServerMessage::WorldState>(msg.value));
    }
}

} // namespace
} // namespace devserver
