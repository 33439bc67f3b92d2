// Clients that send anything at all, in any order: the server answers, bounds what it keeps and
// never breaks its own rules.

#include "devserver/player_text.hpp"
#include "devserver/server_core.hpp"

#include "equipment/equip_slot.hpp"
#include "equipment/rules.hpp"
#include "items/catalogue.hpp"
#include "map/island.hpp"
#include "rng/wyrand.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace devserver {
namespace {

using shared::proto::ClientMessage;
using shared::proto::TargetType;

// Draws a hostile request from a few values each field is likely to get wrong.
struct Mischief {
    // The fixed seed makes a failure repeatable. The test also draws connections from this state,
    // so one extra draw anywhere shifts every request that follows.
    std::uint64_t rng = 42;

    // Returns a reference into the list it is given. With the temporary lists of index(), amount()
    // and coordinate() it lives only until their return statement ends, which is long enough
    // because they return by value. The list must not be empty.
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[shared::rng::wyrand_bounded(rng, static_cast<std::uint32_t>(from.size()))];
    }
    std::string text() {
        // Built once and mixed on purpose: names and keys that fit some request, near misses in
        // case or spacing, a number of twenty digits that does not fit 64 bits, bytes that are not
        // UTF-8, and lengths far beyond a normal name. Since every text field draws from here, a
        // valid item key also turns up as a player name or a slot.
        static const std::vector<std::string> texts = {"",
                                                       "Ann",
                                                       "ann",
                                                       "x",
                                                       "MainHand",
                                                       "Head",
                                                       "Finger",
                                                       "Finger1",
                                                       "Bread",
                                                       "Sword_Wood_01",
                                                       "Gold Coin",
                                                       "GoldCoin",
                                                       vendor_key,
                                                       "1",
                                                       "+3",
                                                       "12",
                                                       "0",
                                                       "99999999999999999999",
                                                       "ann:ann",
                                                       "a\nb",
                                                       "\xff\xfe",
                                                       std::string(200, 'y'),
                                                       std::string(5000, 'z'),
                                                       " Ann",
                                                       "Warrior"};
        return pick(texts);
    }
    std::uint64_t index() {
        // Slots 0 to 14 exist and 15 is the first beyond them. 1 << 40 would turn into slot 0 if
        // it were cut to 32 bits.
        return pick<std::uint64_t>(
            {0, 1, 2, 3, 14, 15, 16, 1ull << 40, std::numeric_limits<std::uint64_t>::max()});
    }
    std::int32_t amount() {
        // The extremes catch negation and multiplication that overflow; 100 and 101 lie on either
        // side of the largest purchase allowed.
        return pick<std::int32_t>({std::numeric_limits<std::int32_t>::min(), -1, 0, 1, 2, 5, 20,
                                   100, 101, std::numeric_limits<std::int32_t>::max()});
    }
    float coordinate() {
        // 1e30 is finite, but its square overflows a float, so a length computed from it can
        // become infinite even though each coordinate passes a finiteness check.
        return pick<float>({0.0f, 1.0f, -1.0f, 0.7f, 1e30f, -1e30f, NAN, INFINITY});
    }
    // Mostly requests of a player in the world; now and then an account request.
    ClientMessage request() {
        // Variants 0 to 6 are the account cases below; 16 has no case of its own and falls through
        // to the default, Logout.
        static constexpr std::uint32_t account_requests[] = {0, 1, 2, 3, 4, 5, 6, 16};
        // One draw in ten is an account request, spread over eight kinds. The rest give 7 + 0..8,
        // the nine world requests, so each of those comes up about once in ten and players stay in
        // the world long enough to do something.
        const std::uint32_t variant = shared::rng::wyrand_bounded(rng, 10) == 0
                                          ? account_requests[shared::rng::wyrand_bounded(rng, 8)]
                                          : 7 + shared::rng::wyrand_bounded(rng, 9);
        switch (variant) {
        case 0:
            return {ClientMessage::Login{text()}};
        case 1:
            return {ClientMessage::CreateAccount{text()}};
        case 2:
            return {ClientMessage::ListCharacters{}};
        case 3:
            // Braces evaluate their parts from left to right, so the two draws have a fixed order
            // and the sequence is the same with every compiler.
            return {ClientMessage::CreateCharacter{text(), text()}};
        case 4:
            return {ClientMessage::SelectCharacter{text()}};
        case 5:
            return {ClientMessage::LeaveWorld{}};
        case 6:
            return {ClientMessage::DeleteCharacter{text()}};
        case 7:
            return {ClientMessage::Move{{coordinate(), coordinate()}}};
        case 8:
            return {ClientMessage::Chat{text()}};
        case 9:
            // The type and the id are drawn separately, so most pairs do not belong together, such
            // as a mob whose id is a player's name.
            return {ClientMessage::SetTarget{
                static_cast<TargetType>(shared::rng::wyrand_bounded(rng, 4)), text()}};
        case 10:
            return {ClientMessage::BuyItem{text(), text(), amount()}};
        case 11:
            return {ClientMessage::InventoryMove{index(), index(), amount()}};
        case 12:
            return {ClientMessage::UseItem{index()}};
        case 13:
            return {ClientMessage::EquipItem{index(), text()}};
        case 14:
            return {ClientMessage::UnequipItem{text()}};
        case 15:
            return {ClientMessage::MoveEquipment{text(), text()}};
        default:
            return {ClientMessage::Logout{}};
        }
    }
};

// Everything the server keeps about characters in the world still follows the rules.
void expect_sound(LivingWorld& world, const std::vector<std::string>& keys) {
    const auto snap = world.snapshot_for("");
    EXPECT_LE(snap.chat_log.size(), chat_lines_kept);
    for (const auto& [key, c] : snap.characters) {
        EXPECT_GT(c.health, 0) << key;
        EXPECT_LE(c.health, c.max_health) << key;
        // This has to stop the check: converting NaN or an infinite value to int in the tile
        // lookup below is undefined.
        ASSERT_TRUE(std::isfinite(c.position.x) && std::isfinite(c.position.y)) << key;
        // floor rather than a plain cast, because -0.5 belongs to tile -1 and a cast would give 0.
        EXPECT_NE(
            shared::map::tile_kind(int(std::floor(c.position.x)), int(std::floor(c.position.y))),
            shared::map::TileKind::Water)
            << key;
    }
    // The limit counts bytes, not characters, which matters for text outside ASCII.
    for (const auto& line : snap.chat_log)
        EXPECT_LE(line.text.size(), max_chat_bytes);
    for (const auto& key : keys) {
        const CharacterData* d = world.data_of(key);
        // A character may be logged out, deleted or back at the selection at this moment; there is
        // then no data in the world to check.
        if (!d) continue;
        ASSERT_EQ(d->inventory.slots.size(), inventory_slots) << key;
        for (const auto& s : d->inventory.slots) {
            // An empty slot is an empty optional. A stack with amount 0 is never a valid way to
            // say the same, hence the lower bound of 1.
            if (!s) continue;
            EXPECT_GE(s->amount, 1) << key << " " << s->name;
            EXPECT_LE(s->amount, s->stack_size) << key << " " << s->name;
            EXPECT_NE(shared::items::item_by_name(s->name), nullptr) << s->name;
        }
        for (const auto& [slot, item] : d->equipment) {
            const auto where = shared::equipment::equip_slot_from_key(slot);
            // Stops here on an unknown key, since the next line dereferences the result.
            ASSERT_TRUE(where) << slot;
            EXPECT_TRUE(shared::equipment::can_equip_in_slot(item, *where)) << slot << " " << item;
        }
    }
}

TEST(HostileClients, AnyRequestsInAnyOrderKeepTheRules) {
    ServerCore core;
    Mischief m;
    // Unix seconds, moved by hand together with the ticks, so no result depends on the real clock.
    double now = 1'000'000.0;
    const std::vector<std::string> names = {"Ann", "Bo", "Cy", "Di"};
    std::vector<std::string> keys;
    std::vector<ServerCore::ConnId> conns;
    // Four players, each with a fifth of the traffic; one more connection stays outside.
    for (const auto& name : names) {
        const auto id = core.open();
        // The account must exist before a character can be made on the same connection. Both get
        // the same name, which is why the key below is built from the name twice.
        core.handle(id, {ClientMessage::CreateAccount{name}}, now);
        core.handle(id, {ClientMessage::CreateCharacter{name, "Warrior"}}, now);
        conns.push_back(id);
        keys.push_back(character_key(name, name));
    }
    // enter_all goes through the names, not the connections, so this fifth one gets only random
    // requests.
    conns.push_back(core.open());
    // Logouts and deletions take them out now and then; they come back into the world.
    const auto enter_all = [&] {
        // The order matters: a character needs a login, and selecting needs the character, which a
        // deletion may have removed. The replies are not examined, so a step that is not needed at
        // the moment does no harm to the test.
        for (std::size_t p = 0; p < names.size(); ++p) {
            core.handle(conns[p], {ClientMessage::Login{names[p]}}, now);
            core.handle(conns[p], {ClientMessage::CreateCharacter{names[p], "Warrior"}}, now);
            core.handle(conns[p], {ClientMessage::SelectCharacter{names[p]}}, now);
        }
    };

    // 40,000 requests with a tick after every 20 make 2,000 ticks, or 200 seconds of world time.
    for (int i = 0; i < 40'000; ++i) {
        if (i % 50 == 0) enter_all();
        // The bound must equal the size of conns: the four players and the outsider.
        const auto id = conns[shared::rng::wyrand_bounded(m.rng, 5)];
        core.handle(id, m.request(), now);
        if (i % 20 == 0) {
            now += 0.1;
            core.tick(0.1f, now);
            // Looks at the outsider's mailbox too, after up to 20 random requests and a tick have
            // had the chance to fill it.
            for (const auto c : conns)
                EXPECT_LE(core.take(c).messages.size(), max_mailbox);
        }
        if (i % 2000 == 0) core.with_world([&](LivingWorld& w) { expect_sound(w, keys); });
    }
    // The last check in the loop runs at request 38,000; this one covers the 1,999 after it.
    core.with_world([&](LivingWorld& w) { expect_sound(w, keys); });
}

} // namespace
} // namespace devserver
