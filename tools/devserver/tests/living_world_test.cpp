/*
 * Plays short scenes in the world without a server: characters join, send requests, and time moves
 * on only when a test calls tick(). Play holds the world and its clock, so both advance by the
 * same step and nothing waits in real time. Effects are read in three ways: the outcome text of a
 * request, the messages in an Outbox, and the snapshot a character would see. The exact numbers
 * depend on the starting kit, on the default seed and on the mob ids, so a change in any of these
 * can shift several tests at once.
 */
#include "devserver/living_world.hpp"

#include "map/island.hpp"
#include "ui/hud/admin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace devserver {
namespace {

using shared::proto::ChatEntry;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using shared::proto::TargetType;
using shared::proto::Vec2;

// The first part is the key used for requests, message recipients and snapshots. Chat and
// snapshots show the third, the character's name, so Ann's lines appear under Bo.
const Identity ann{"ann:bo", "Ann", "Bo", "Warrior"};
const Identity cy{"cy:cy", "Cy", "Cy", "Warrior"};

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A world with a clock: every step advances Unix time with the world.
struct Play {
    LivingWorld world;
    double now = 1'000'000.0;

    // The clock moves first, so the world gets the time at the end of the step. The default of 0.1
    // means ten calls make a second.
    Outbox tick(float dt = 0.1f) {
        now += dt;
        return world.tick(dt, now);
    }
    // Returns the outcome text. Time stands still here, so several requests in a row share one
    // moment; their messages are dropped unless the caller passes an Outbox.
    std::string ask(const Identity& who, ClientMessage m, Outbox* out = nullptr) {
        Outbox scratch;
        return world.apply(who.key, m, now, out ? *out : scratch);
    }
    shared::proto::WorldSnapshot seen(const Identity& who) const {
        return world.snapshot_for(who.key);
    }
    const shared::proto::CharacterSnapshot& me(const Identity& who) const {
        // The result refers into the stored snapshot, because a local one would be gone on return.
        // The next call of me() replaces it, so copy any value that must outlive that call. A
        // character who is not in the world makes at() throw.
        snap = world.snapshot_for(who.key);
        return snap.characters.at(who.key);
    }
    // mutable because me() is const and still has to refresh it.
    mutable shared::proto::WorldSnapshot snap;

    // Walks `who` to mob `id`, targets it and fights until it falls or `seconds` pass; the
    // messages of every step.
    Outbox fight(const Identity& who, std::uint32_t id, float seconds = 60.0f) {
        // Stops early once the mob is gone. The time is world time, counted in steps of 0.1.
        Outbox all;
        ask(who, {ClientMessage::SetTarget{TargetType::Mob, std::to_string(id)}});
        for (float t = 0; t < seconds; t += 0.1f) {
            const auto s = seen(who);
            // A fallen mob is missing from the snapshot, so this also keeps the at() below from
            // throwing.
            if (!s.mobs.contains(id)) break;
            const Vec2 m = s.mobs.at(id).position;
            const Vec2 p = s.characters.at(who.key).position;
            const float d = distance(m, p);
            // Stands still when closer than 1 and otherwise walks along the unit vector: an offset
            // of (3, 4) has length 5 and gives (0.6, 0.8). The branch also rules out a division by
            // zero when both stand on the same spot. The direction is renewed each step because
            // the mob can move.
            ask(who,
                {ClientMessage::Move{d < 1.0f ? Vec2{} : Vec2{(m.x - p.x) / d, (m.y - p.y) / d}}});
            for (auto& m : tick())
                all.push_back(std::move(m));
        }
        // A Move stays in force until the next one; without this the character would keep walking
        // after the fight. The target is left as it is.
        ask(who, {ClientMessage::Move{{}}});
        return all;
    }
};

// Picks the messages of one type out of an Outbox, in their order and as copies. An empty `to`
// accepts every recipient; with a key it counts only what that character received.
template <class M>
std::vector<M> all_of(const Outbox& out, const std::string& to = "") {
    std::vector<M> found;
    for (const auto& d : out) {
        if (!to.empty() && d.to != to) continue;
        if (const auto* m = std::get_if<M>(&d.message.value)) found.push_back(*m);
    }
    return found;
}

TEST(LivingWorld, ThreeMobsOfEachKindAndTheVendorNearTheStart) {
    LivingWorld w;
    const auto snap = w.snapshot_for("");
    ASSERT_EQ(snap.mobs.size(), 12u);
    int kinds[4] = {};
    for (const auto& [id, mob] : snap.mobs) {
        // The kind serves as the index, so this needs the four kinds to have the values 0 to 3.
        ++kinds[static_cast<int>(mob.kind)];
        const float d = distance(mob.position, start_position);
        EXPECT_GE(d, 4.0f);
        EXPECT_LE(d, 9.0f);
        EXPECT_EQ(mob.health, client::ui::hud::admin::mob_info(mob.kind).health);
        EXPECT_EQ(mob.max_health, mob.health);
        // A plain cast is enough here: the mobs stand within 9 of the start at (160, 244), where
        // coordinates are positive.
        EXPECT_NE(shared::map::tile_kind(static_cast<int>(mob.position.x),
                                         static_cast<int>(mob.position.y)),
                  shared::map::TileKind::Water);
    }
    for (int k : kinds)
        EXPECT_EQ(k, 3);
    ASSERT_TRUE(snap.npcs.contains(vendor_key));
    EXPECT_EQ(snap.npcs.at(vendor_key).name, "Quendal");
    // A new character can buy at once, which the purchase test below relies on.
    EXPECT_LE(distance(snap.npcs.at(vendor_key).position, start_position), vendor_range);
    EXPECT_FALSE(snap.npcs.at(vendor_key).stock.empty());
}

TEST(LivingWorld, EnteringSendsPlayerDataThenTheSnapshot) {
    LivingWorld w;
    const Outbox out = w.join(ann, starting_character());
    // Exactly two messages, and in this order. The assertion also guards the two index accesses,
    // and std::get throws if a message is of another type.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].to, ann.key);
    const auto& data = std::get<ServerMessage::PlayerData>(out[0].message.value);
    EXPECT_EQ(data.inventory, starting_character().inventory);
    EXPECT_EQ(data.equipment.at("Head"), "Helmet_Copper_01");
    EXPECT_EQ(data.stats, (shared::equipment::Stats{10, 10, 1, 10, 2, 100}));
    const auto& snap = std::get<ServerMessage::WorldState>(out[1].message.value).data;
    const auto& me = snap.characters.at(ann.key);
    EXPECT_EQ(me.name, "Bo");
    EXPECT_EQ(me.position, start_position);
    EXPECT_EQ(me.health, 100);
    EXPECT_EQ(me.max_health, 100);
    EXPECT_FALSE(me.food_buff_end);
}

TEST(LivingWorld, SameSeedSameWorld) {
    // Both worlds use the default seed and start at the same time, so even time stamps must agree.
    Play a, b;
    a.world.join(ann, starting_character());
    b.world.join(ann, starting_character());
    // Compares everything sent at each step, which finds the first step that drifts apart and not
    // just a different end.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.tick(), b.tick());
    EXPECT_EQ(a.fight(ann, 1), b.fight(ann, 1));
    // Without this, a world that ignored its seed would pass the comparisons above.
    EXPECT_NE(LivingWorld(1).snapshot_for(""), LivingWorld(2).snapshot_for(""));
}

TEST(LivingWorld, MovesWalkOnLandAtMostAtWalkingSpeed) {
    // Two steps are 0.2 seconds, and a full-length request covers 0.8, so walking speed is 4 tiles
    // a second. Half a unit gives 0.4. (30, 40) has length 50, is cut to (0.6, 0.8), and moves by
    // 0.48 and 0.64.
    const struct {
        const char* what;
        Vec2 asked;
        Vec2 after_two_steps; // from the start
    } cases[] = {
        {"north", {0.0f, -1.0f}, {160.0f, 243.2f}},
        {"half speed", {0.5f, 0.0f}, {160.4f, 244.0f}},
        {"too long is walking speed", {30.0f, 40.0f}, {160.48f, 244.64f}},
        {"not a number stands still", {NAN, 1.0f}, {160.0f, 244.0f}},
        {"infinity stands still", {INFINITY, 0.0f}, {160.0f, 244.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play p;
        p.world.join(ann, starting_character());
        // Even a direction that is not a number counts as applied; it just means standing still.
        EXPECT_EQ(p.ask(ann, {ClientMessage::Move{c.asked}}), "applied");
        p.tick();
        p.tick();
        // The extra step after stopping shows that a stopped character really stays in place.
        p.ask(ann, {ClientMessage::Move{{}}});
        p.tick();
        EXPECT_NEAR(p.me(ann).position.x, c.after_two_steps.x, 1e-3f);
        EXPECT_NEAR(p.me(ann).position.y, c.after_two_steps.y, 1e-3f);
    }

    // South from the start the island ends at its beach; the water stops the walk.
    Play p;
    p.world.join(ann, starting_character());
    p.ask(ann, {ClientMessage::Move{{0.0f, 1.0f}}});
    // Ten seconds would carry the character 40 tiles, far past the beach.
    for (int i = 0; i < 100; ++i)
        p.tick();
    const Vec2 at = p.me(ann).position;
    EXPECT_NE(shared::map::tile_kind(int(std::floor(at.x)), int(std::floor(at.y))),
              shared::map::TileKind::Water);
    // Rules out a pass by never having moved: at least 5 tiles were walked before the water.
    EXPECT_GT(at.y, 249.0f);
}

TEST(LivingWorld, FightsDealRuleDamageGiveExperienceAndLootAndTheMobComesBack) {
    Play p;
    p.world.join(ann, starting_character());
    p.ask(ann, {ClientMessage::EquipItem{2, "MainHand"}});
    const std::uint32_t skeleton = 1;
    // Noted before the fight, as the mob is not in the snapshot while it is dead.
    const Vec2 home = p.seen(ann).mobs.at(skeleton).position;
    const Outbox out = p.fight(ann, skeleton);

    int mine = 0, theirs = 0;
    for (const auto& a : all_of<ServerMessage::Attack>(out)) {
        if (a.attacker_type == TargetType::Player) {
            ++mine;
            EXPECT_EQ(a.attacker_id, ann.key);
            EXPECT_EQ(a.weapon_image, "Sword_Wood_01");
            EXPECT_GE(a.damage, 12 + 3); // strength 10 + sword 2, plus 3d4
            EXPECT_LE(a.damage, 12 + 12);
        } else {
            ++theirs;
            EXPECT_EQ(a.attacker_id, std::to_string(skeleton));
            EXPECT_GE(a.damage, 1); // 2 to 5, less one armor
            EXPECT_LE(a.damage, 4);
        }
    }
    // One blow deals 15 to 24, so one is never enough. Two deal 30 to 48, which may fall short of
    // 35; the count therefore holds for the default seed, and a change in the order of random
    // draws can alter it.
    EXPECT_EQ(mine, 2) << "35 health falls to the second blow";
    EXPECT_EQ(theirs, 1);
    const auto xp = all_of<ServerMessage::Xp>(out, ann.key);
    ASSERT_EQ(xp.size(), 1u);
    EXPECT_EQ(xp[0].amount, 20);
    EXPECT_EQ(p.me(ann).xp, 20);
    const auto data = all_of<ServerMessage::PlayerData>(out, ann.key);
    ASSERT_FALSE(data.empty()) << "loot or not, the slayer's data follows the kill";
    const int gold = data.back().inventory.count_item("GoldCoin");
    // The kit's 50 coins and up to 2 from the loot. The last PlayerData is used because it is the
    // one that follows the kill.
    EXPECT_TRUE(gold == 50 || gold == 51 || gold == 52) << gold;

    // Gone for a while, then back home at full health.
    EXPECT_FALSE(p.seen(ann).mobs.contains(skeleton));
    // Waits until about half a second before the return, so the mob must still be absent; the ten
    // steps after the check carry the clock past it.
    for (float t = 0.0f; t < mob_respawn_secs - 0.5f; t += 0.1f)
        p.tick();
    EXPECT_FALSE(p.seen(ann).mobs.contains(skeleton));
    for (int i = 0; i < 10; ++i)
        p.tick();
    ASSERT_TRUE(p.seen(ann).mobs.contains(skeleton));
    EXPECT_EQ(p.seen(ann).mobs.at(skeleton).health, 35);
    EXPECT_LT(distance(p.seen(ann).mobs.at(skeleton).position, home), 3.6f);

    // A target out of range: no blows.
    p.ask(ann, {ClientMessage::SetTarget{TargetType::Mob, "12"}});
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(all_of<ServerMessage::Attack>(p.tick()).empty());
}

TEST(LivingWorld, LevelsRiseWithExperience) {
    Play p;
    p.world.join(ann, starting_character());
    p.ask(ann, {ClientMessage::EquipItem{2, "MainHand"}});
    // Two goblins give 100 experience: level 2, and 110 health from one more vitality.
    const std::uint32_t goblin = 4;
    p.fight(ann, goblin);
    // The same mob is fought twice, so it has to come back first; the extra half second makes up
    // for rounding in the steps.
    for (float t = 0.0f; t < mob_respawn_secs + 0.5f; t += 0.1f)
        p.tick();
    const Outbox out = p.fight(ann, goblin);
    EXPECT_EQ(p.me(ann).level, 2u);
    // The 100 points are used up by the level, and the count starts again at 0.
    EXPECT_EQ(p.me(ann).xp, 0);
    EXPECT_EQ(p.me(ann).max_health, 110);
    // Health is expected at the new maximum right after a fight, not merely below a higher limit.
    EXPECT_EQ(p.me(ann).health, 110);
    const auto data = all_of<ServerMessage::PlayerData>(out, ann.key);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().stats.strength, 11);
    EXPECT_EQ(data.back().stats.max_health, 110);
    // What leave() hands back is the data that would be kept, so the level must be in it.
    EXPECT_EQ(p.world.leave(ann.key)->level, 2u);
}

TEST(LivingWorld, BreadHealsTwoASecondUntilTheBuffEndsOrAFightStarts) {
    Play p;
    p.world.join(ann, starting_character());
    // Three seconds are meant to leave the character hurt, not to win.
    p.fight(ann, 10, 3.0f); // a ghoul: a few blows taken
    p.ask(ann, {ClientMessage::SetTarget{TargetType::None, ""}});
    for (int i = 0; i < 20; ++i)
        p.tick();
    const std::int32_t hurt = p.me(ann).health;
    // The healing below adds 10. Starting from under 90 keeps it clear of the maximum of 100,
    // which would cut the last heals short.
    ASSERT_LT(hurt, 90);

    Outbox used;
    EXPECT_EQ(p.ask(ann, {ClientMessage::UseItem{0}}, &used), "applied");
    EXPECT_EQ(all_of<ServerMessage::PlayerData>(used, ann.key).at(0).inventory.slots[0]->amount, 4);
    ASSERT_TRUE(p.me(ann).food_buff_end);
    // The end is a point in Unix time, not a remaining duration, and it can be compared exactly
    // because no step has passed since the bread was eaten.
    EXPECT_DOUBLE_EQ(*p.me(ann).food_buff_end, p.now + food_buff_secs);
    Outbox healing;
    // Fifty steps are 5 seconds: one heal of 2 each second, 10 in all. A blow taken in this time
    // would break the sum below.
    for (int i = 0; i < 50; ++i)
        for (auto& m : p.tick())
            healing.push_back(m);
    const auto heals = all_of<ServerMessage::Heal>(healing);
    EXPECT_EQ(heals.size(), 5u);
    for (const auto& h : heals)
        EXPECT_EQ(h.amount, 2);
    EXPECT_EQ(p.me(ann).health, hurt + 10);

    // The buff runs out at its end...
    for (int i = 0; i < 560; ++i)
        p.tick();
    // 50 + 560 steps make 61 seconds since the bread.
    EXPECT_FALSE(p.me(ann).food_buff_end);
    // ...and stops at the first blow of a fight.
    p.ask(ann, {ClientMessage::UseItem{0}});
    // Makes sure the second bread took effect; otherwise the last expectation would hold without
    // any fight.
    ASSERT_TRUE(p.me(ann).food_buff_end);
    p.fight(ann, 1, 5.0f);
    EXPECT_FALSE(p.me(ann).food_buff_end);
}

TEST(LivingWorld, ChatLinesReachEveryoneAndServerLinesOnlyTheirCharacter) {
    Play p;
    p.world.join(ann, starting_character());
    p.world.join(cy, starting_character());
    // Lines carry whole seconds from the moment of the request, so this is read before the tick
    // moves the clock.
    const auto t = static_cast<std::int64_t>(p.now);
    // The outer spaces go and the line break becomes a space, so a message stays on one line in
    // the log.
    EXPECT_EQ(p.ask(ann, {ClientMessage::Chat{"  hello\nthere  "}}), "applied");
    EXPECT_EQ(p.ask(cy, {ClientMessage::Chat{"   "}}), "ignored: nothing to say");
    Outbox refusal;
    // Slot 14 exists but is empty in the kit, so the refusal is about its content and not about
    // its number.
    EXPECT_EQ(p.ask(cy, {ClientMessage::UseItem{14}}, &refusal), "refused: That slot is empty");
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0].to, cy.key);
    EXPECT_EQ(std::get<ServerMessage::Chat>(refusal[0].message.value).sender, "[SERVER]");

    const Outbox out = p.tick();
    // Takes the first message for that character, which has to be the snapshot; nobody fights
    // here, so no other kind comes before it. If there is none, the empty snapshot makes the
    // comparisons below fail.
    const auto snap_of = [&](const Identity& who) {
        for (const auto& d : out)
            if (d.to == who.key) return std::get<ServerMessage::WorldState>(d.message.value).data;
        return shared::proto::WorldSnapshot{};
    };
    EXPECT_EQ(snap_of(ann).chat_log, (std::vector<ChatEntry>{{"Bo", "hello there", t}}));
    // The refusal is merged into Cy's log only, after the shared line, while Ann's log above lacks
    // it.
    EXPECT_EQ(
        snap_of(cy).chat_log,
        (std::vector<ChatEntry>{{"Bo", "hello there", t}, {"[SERVER]", "That slot is empty", t}}));
    EXPECT_EQ(snap_of(ann).characters.size(), 2u) << "each sees the other";

    for (int i = 0; i < 30; ++i)
        p.ask(cy, {ClientMessage::Chat{"line " + std::to_string(i)}});
    const auto log = p.seen(ann).chat_log;
    ASSERT_EQ(log.size(), chat_lines_kept);
    EXPECT_EQ(log.front().text, "line 10");
    EXPECT_EQ(log.back().text, "line 29");
}

TEST(LivingWorld, BuyingFromTheVendor) {
    Play p;
    p.world.join(ann, starting_character());
    Outbox out;
    EXPECT_EQ(p.ask(ann, {ClientMessage::BuyItem{vendor_key, "Bread", 1}}, &out), "applied");
    // A purchase answers the buyer with new data and nothing else.
    ASSERT_EQ(out.size(), 1u);
    const auto& data = std::get<ServerMessage::PlayerData>(out[0].message.value);
    EXPECT_EQ(data.inventory.count_item("Bread"), 6);
    EXPECT_EQ(data.inventory.count_item("GoldCoin"), 48);

    // These run after the purchase above, so 48 coins are left. "Gold Coin" with a space is
    // neither a key nor in stock.
    const struct {
        ClientMessage::BuyItem request;
        const char* reason;
    } refusals[] = {
        {{"nobody", "Bread", 1}, "No such vendor"},
        {{vendor_key, "Bread", -3}, "Buy between 1 and 100 at a time"},
        {{vendor_key, "Sword_Wood_01", 5}, "Not enough GoldCoin"},
        {{vendor_key, "Gold Coin", 1}, "Quendal does not sell that"},
    };
    for (const auto& r : refusals) {
        Outbox refused;
        EXPECT_EQ(p.ask(ann, {r.request}, &refused), std::string("refused: ") + r.reason);
        // A failed purchase sends only BuyItemFail. Its chat line shows up in the log of the
        // snapshot, unlike the refused UseItem in the chat test, which sends a Chat message
        // directly.
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].message, ServerMessage{ServerMessage::BuyItemFail{r.reason}});
        EXPECT_EQ(p.seen(ann).chat_log.back(),
                  (ChatEntry{"[SERVER]", r.reason, static_cast<std::int64_t>(p.now)}));
    }

    // Out of the vendor's reach.
    p.ask(ann, {ClientMessage::Move{{-1.0f, 0.0f}}});
    for (int i = 0; i < 30; ++i)
        p.tick();
    EXPECT_EQ(p.ask(ann, {ClientMessage::BuyItem{vendor_key, "Bread", 1}}),
              "refused: Too far from Quendal");
}

TEST(LivingWorld, TargetsMustExistAndOtherRequestsWaitForTheWorld) {
    Play p;
    p.world.join(ann, starting_character());
    p.world.join(cy, starting_character());
    // Mob ids run from 1 to 12 and must be plain digits: "+3" is refused although a lenient parser
    // would read 3, and the id of twenty digits must neither wrap round to a valid one nor throw.
    const struct {
        TargetType type;
        const char* id;
        const char* outcome;
    } cases[] = {
        {TargetType::Mob, "3", "applied"},
        {TargetType::Mob, "13", "ignored: no such target"},
        {TargetType::Mob, "+3", "ignored: no such target"},
        {TargetType::Mob, "99999999999999999999", "ignored: no such target"},
        {TargetType::Player, "cy:cy", "applied"},
        {TargetType::Player, "nobody", "ignored: no such target"},
        {TargetType::Npc, vendor_key, "applied"},
        {TargetType::Npc, "vendor_2", "ignored: no such target"},
        {TargetType::None, "", "applied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.ask(ann, {ClientMessage::SetTarget{c.type, c.id}}), c.outcome) << c.id;
    // Account requests are not the world's business; it answers them without changing anything
    // about the character.
    EXPECT_EQ(p.ask(ann, {ClientMessage::Login{"x"}}), "ignored: not a request in the world");
    Outbox none;
    // Calls apply() directly because the key belongs to no one in the world.
    EXPECT_EQ(p.world.apply("nobody", {ClientMessage::Chat{"hi"}}, p.now, none),
              "ignored: not in the world");

    // Leaving keeps what changed and takes the character out of everyone's view.
    p.ask(ann, {ClientMessage::UnequipItem{"Head"}});
    // The removed helmet shows that the returned data holds the changes made in play, not the
    // state at joining.
    const auto kept = p.world.leave(ann.key);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->equipment.contains("Head"));
    EXPECT_FALSE(p.seen(cy).characters.contains(ann.key));
    // A second leave finds no one and returns nothing, so the same character cannot be handed back
    // twice.
    EXPECT_FALSE(p.world.leave(ann.key));
}

} // namespace
} // namespace devserver
