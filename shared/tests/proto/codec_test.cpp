/*
 * Pins the wire format of client and server messages and the way decoding fails. Worked frames fix
 * the exact bytes, round trips cover each message variant, and hand-written bodies reach cases the
 * encoder does not produce, such as repeated keys or oversized lengths. A frame is a 4-byte length
 * followed by a body, and a message body starts with its variant tag. Decoding works on bodies, so
 * framed examples are stripped first. The reuse test also holds decoding into an existing message
 * to the result of a fresh decode.
 */
#include "../support/hex.hpp"
#include "proto/codec.hpp"
#include "proto/frame.hpp"

#include <gtest/gtest.h>

namespace shared::proto {
namespace {

using test::hex;
using CM = ClientMessage;
using SM = ServerMessage;

// The body of a frame given as hex (the 4-byte length is checked against the body).
Bytes body_of(const Bytes& frame) {
    EXPECT_GE(frame.size(), 4u);
    // The length is big-endian and leaves out its own four bytes: 00 00 00 04 goes with a frame of
    // 8 bytes. Multi-byte numbers inside the body are little-endian instead.
    const std::size_t n = (frame[0] << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3];
    EXPECT_EQ(n + 4, frame.size());
    return Bytes(frame.begin() + 4, frame.end());
}

SM decode_server(const Bytes& body) {
    auto got = decode_message(body);
    EXPECT_TRUE(got.ok()) << (got.ok() ? "" : describe(got.error()));
    // Every server body passed here must be consumed to its last byte. If decoding failed, value()
    // throws, so no caller compares a made-up message.
    EXPECT_EQ(got.value().used, body.size());
    return got.value().data;
}

DecodeFailure server_failure(const Bytes& body) {
    auto got = decode_message(body);
    EXPECT_FALSE(got.ok());
    // An unexpected success is already recorded as a test failure; the blank failure lets the
    // caller's own checks run on without reading an error that is not there.
    return got.ok() ? DecodeFailure{} : got.error();
}

// Every worked frame, in both directions: exact bytes out, equal message back.
TEST(WorkedFrames, ClientMessages) {
    // The first body byte is the variant tag. Signed numbers are zigzag coded, so amount 1 is
    // written 02, while slot indexes are unsigned and 3 stays 03. Index 300 does not fit the
    // one-byte form and becomes the marker FB followed by 2C 01, low byte first.
    const struct {
        CM message;
        const char* frame;
    } cases[] = {
        {CM{CM::Logout{}}, "00 00 00 01 10"},
        {CM{CM::Chat{"hi"}}, "00 00 00 04 08 02 68 69"},
        {CM{CM::Move{{1.0f, 0.0f}}}, "00 00 00 09 07 00 00 80 3F 00 00 00 00"},
        {CM{CM::InventoryMove{3, 7, 1}}, "00 00 00 04 0B 03 07 02"},
        {CM{CM::SetTarget{TargetType::Mob, "42"}}, "00 00 00 05 09 01 02 34 32"},
        {CM{CM::InventoryMove{300, 0, 1}}, "00 00 00 06 0B FB 2C 01 00 02"},
        {CM{CM::ListCharacters{}}, "00 00 00 01 02"},
        {CM{CM::LeaveWorld{}}, "00 00 00 01 05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // The frame and the bare body are encoded separately, so both entry points are held to the
        // same bytes.
        EXPECT_EQ(encode_frame(c.message), hex(c.frame));
        const Bytes body = body_of(hex(c.frame));
        EXPECT_EQ(encode_message(c.message), body);
        auto back = decode_message<CM>(body);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value().data, c.message);
        EXPECT_EQ(back.value().used, body.size());
    }
}

TEST(WorkedFrames, ServerMessages) {
    SM::Heal heal{TargetType::Player, "k", 5, {1.0f, 2.0f}};
    // In the Xp frame, 25 becomes 50 by zigzag, which is 32 in hex. An empty world is its tag and
    // four zero counts. The LoginOk body has 15 bytes: tag, list count, 4 for Ann, 8 for Warrior
    // and 1 for the level.
    const struct {
        SM message;
        const char* frame;
    } cases[] = {
        {SM{SM::ConnectOk{}}, "00 00 00 01 00"},
        {SM{SM::Xp{25, {10.5f, 20.0f}}}, "00 00 00 0A 11 32 00 00 28 41 00 00 A0 41"},
        {SM{SM::WorldState{}}, "00 00 00 05 0D 00 00 00 00"},
        {SM{SM::LoginOk{{{"Ann", "Warrior", 3}}}},
         "00 00 00 0F 02 01 03 41 6E 6E 07 57 61 72 72 69 6F 72 03"},
        {SM{heal}, "00 00 00 0D 10 00 01 6B 0A 00 00 80 3F 00 00 00 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(encode_frame(c.message), hex(c.frame));
        EXPECT_EQ(decode_server(body_of(hex(c.frame))), c.message);
    }
}

// A message of every variant, with unusual values, survives encode then decode.
TEST(Codec, EveryVariantRoundTrips) {
    CharacterSnapshot ch{"ann:bob",    "Ann", "Bob", "Warrior", 7,     -3,  {1.5f, -2.0f},
                         {0.0f, 1.0f}, 3.14f, 40,    50,        1.7e9, true};
    CharacterSnapshot ch2 = ch;
    // One character has the food buff and the other does not, so both forms of the optional field
    // pass through the same message.
    ch2.food_buff_end.reset();
    // The accented letter takes two bytes in UTF-8, so a length counted in characters would not
    // survive the trip.
    ch2.key = "zed:é";
    WorldSnapshot world;
    world.characters = {{"ann:bob", ch}, {"zed:é", ch2}};
    // Mob 70000 is too large for two bytes, so its key and id need a wider form than mob 7.
    world.mobs = {{7, {7, "Bones", MobKind::Skeleton, {3, 4}, 1, 5, 6}},
                  {70000, {70000, "Grim", MobKind::Ghoul, {5, 6}, 2, 1, 9}}};
    world.npcs = {{"vendor_1",
                   {"vendor_1",
                    "Vera",
                    9,
                    {150, 150},
                    0.5f,
                    {{"Bread", "GoldCoin", 2}, {"Sword_Wood_01", "GoldCoin", 10}}}}};
    // The smallest 64-bit value is the extreme case for zigzag, which maps it to the largest
    // unsigned number. The empty text beside it covers a length of 0.
    world.chat_log = {{"Ann", "hello", -5}, {"Bob", "", std::numeric_limits<std::int64_t>::min()}};

    inventory::Inventory inv = inventory::Inventory::create(4, 2);
    inv.slots[1] = inventory::ItemStack{"Bread", 5, 20, "Food"};
    // Entries must stay in the order of the message variants, because the loop below takes the
    // index as the expected tag. A new variant needs an entry at its own position. The level of
    // 4000000000 would not fit a signed 32-bit number.
    const std::vector<SM> server = {
        SM{SM::ConnectOk{}},
        SM{SM::ConnectFail{"full"}},
        SM{SM::LoginOk{{{"Ann", "Mage", 1}}}},
        SM{SM::LoginFail{"no"}},
        SM{SM::CreateAccountOk{{}}},
        SM{SM::CreateAccountFail{"taken"}},
        SM{SM::CharacterList{{{"A", "B", 4000000000u}}}},
        SM{SM::CreateCharacterOk{}},
        SM{SM::CreateCharacterFail{"x"}},
        SM{SM::SelectCharacterOk{}},
        SM{SM::SelectCharacterFail{"y"}},
        SM{SM::DeleteCharacterOk{}},
        SM{SM::DeleteCharacterFail{"z"}},
        SM{SM::WorldState{world}},
        SM{SM::Chat{"Ann", "hi", 123456789012345}},
        SM{SM::Attack{
            TargetType::Mob, "7", TargetType::Player, "ann:bob", -2, "Fist01", {1, 2}, {3, 4}}},
        SM{SM::Heal{TargetType::Npc, "v", 3, {0, 0}}},
        SM{SM::Xp{-1, {2, 2}}},
        SM{SM::PlayerData{inv, {{"MainHand", "Sword_Wood_01"}}, {1, 2, 3, 4, 5, -6}}},
        SM{SM::BuyItemFail{"poor"}},
    };
    for (std::size_t i = 0; i < server.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes body = encode_message(server[i]);
        // Moving a variant in the enum changes its number on the wire; this check catches that
        // where a round trip alone would not, since encoder and decoder would move together.
        EXPECT_EQ(body[0], i); // tag = variant order
        EXPECT_EQ(decode_server(body), server[i]);
    }

    // The same rule of position and tag holds here. The slot index 1 shifted by 40 needs the
    // eight-byte form, and the amount -1 covers a negative number.
    const std::vector<CM> client = {
        CM{CM::Login{"ann"}},
        CM{CM::CreateAccount{"ann"}},
        CM{CM::ListCharacters{}},
        CM{CM::CreateCharacter{"Bob", "Warrior"}},
        CM{CM::SelectCharacter{"Bob"}},
        CM{CM::LeaveWorld{}},
        CM{CM::DeleteCharacter{"Bob"}},
        CM{CM::Move{{0.6f, -0.8f}}},
        CM{CM::Chat{"hello"}},
        CM{CM::SetTarget{TargetType::None, ""}},
        CM{CM::BuyItem{"vendor_1", "Bread", 3}},
        CM{CM::InventoryMove{1, 1ull << 40, -1}},
        CM{CM::UseItem{2}},
        CM{CM::EquipItem{0, "MainHand"}},
        CM{CM::UnequipItem{"Head"}},
        CM{CM::MoveEquipment{"Finger1", "Finger2"}},
        CM{CM::Logout{}},
    };
    for (std::size_t i = 0; i < client.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes body = encode_message(client[i]);
        EXPECT_EQ(body[0], i);
        auto back = decode_message<CM>(body);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value().data, client[i]);
    }
}

TEST(Codec, FoodBuffTagDecidesWhetherEightFloatBytesFollow) {
    CharacterSnapshot c;
    const Bytes without = encode_value(c);
    EXPECT_EQ(without.size(), 30u); // 4 empty texts, level, xp, 2 Vec2, facing, 2 ints, tag, bool
    // The option tag is the byte before the last, since the seated flag closes the record.
    EXPECT_EQ(without[without.size() - 2], 0x00);
    c.food_buff_end = 2.0;
    c.seated = true;
    const Bytes with = encode_value(c);
    EXPECT_EQ(with.size(), without.size() + 8);
    // The last ten bytes are tag 01, the double 2.0 with its low byte first, and seated as 01. An
    // absent buff leaves out the eight bytes entirely instead of writing zeros.
    EXPECT_EQ(Bytes(with.end() - 10, with.end()), hex("01 00 00 00 00 00 00 00 40 01"));
}

TEST(Codec, ChatMessageAndChatEntryShareTheirLayout) {
    const ChatEntry entry{"Ann", "hi", -7};
    Bytes body = encode_message(SM{SM::Chat{"Ann", "hi", -7}});
    // Skipping the tag byte leaves the three fields, which must match a chat log entry byte for
    // byte.
    EXPECT_EQ(Bytes(body.begin() + 1, body.end()), encode_value(entry));
}

TEST(Codec, RepeatedMapKeysKeepTheLastValue) {
    // Two mobs under id 5: the second (named "b", kind Orc) wins; keys need not match ids.
    const Bytes body = hex("0D 00" // WorldState, no characters
                           "02"    // two mob entries
                           "05 05 01 61 00 00000000 00000000 00000000 02 02"
                           "05 09 01 62 02 00000000 00000000 00000000 04 04"
                           "00 00");
    const SM msg = decode_server(body);
    const auto& mobs = std::get<SM::WorldState>(msg.value).data.mobs;
    ASSERT_EQ(mobs.size(), 1u);
    EXPECT_EQ(mobs.at(5).name, "b");
    // The second entry is written under key 5 but carries id 9. The map follows the key and leaves
    // the id inside the record alone.
    EXPECT_EQ(mobs.at(5).id, 9u);
    EXPECT_EQ(mobs.at(5).kind, MobKind::Orc);
}

TEST(Codec, MapEntriesMayArriveInAnyOrder) {
    // NPCs "b", "a", "b" (empty records): keyed lookups work and the later "b" wins.
    const Bytes body = hex("0D 00 00"
                           "03"
                           "01 62  00 01 31 00 00000000 00000000 00000000 00"
                           "01 61  00 01 32 00 00000000 00000000 00000000 00"
                           "01 62  00 01 33 00 00000000 00000000 00000000 00"
                           "00");
    const SM msg = decode_server(body);
    const auto& npcs = std::get<SM::WorldState>(msg.value).data.npcs;
    ASSERT_EQ(npcs.size(), 2u);
    // Iteration starts at a although b came first in the bytes, so the decoded map is ordered by
    // key.
    EXPECT_EQ(npcs.begin()->first, "a");
    EXPECT_EQ(npcs.at("a").name, "2");
    EXPECT_EQ(npcs.at("b").name, "3");
}

// Decoding into a message that held another one gives exactly what decoding afresh gives:
// same value, same bytes used and memory charged, same failure.
TEST(Codec, DecodingIntoAnUsedMessageEqualsDecodingAfresh) {
    // Builds an encoded world whose entry counts and text lengths can be chosen. The number in
    // front of each character key keeps the keys distinct however short the padding is.
    const auto world = [](int characters, int mobs, int stock, bool buff, std::size_t name) {
        WorldSnapshot w;
        for (int i = 0; i < characters; ++i) {
            CharacterSnapshot c{"k" + std::to_string(i) + std::string(name, 'x'),
                                "acct",
                                std::string(name, 'n'),
                                "Mage",
                                3,
                                -2,
                                {1.0f * i, 2.0f},
                                {0.0f, 1.0f},
                                0.5f,
                                9,
                                10,
                                buff ? std::optional<double>(1.5e9) : std::nullopt,
                                i % 2 == 0};
            w.characters.insert_or_assign(c.key, c);
        }
        // Keys step by three while ids step by one, so taking one for the other would show up as a
        // difference.
        for (int i = 0; i < mobs; ++i)
            w.mobs.insert_or_assign(i * 3, MobSnapshot{static_cast<std::uint32_t>(i),
                                                       std::string(name, 'm'),
                                                       MobKind::Orc,
                                                       {1, 2},
                                                       3,
                                                       4,
                                                       5});
        NpcSnapshot n{"v", "Vera", 1, {1, 1}, 0, {}};
        for (int k = 0; k < stock; ++k)
            n.stock.push_back({std::string(name, 'i'), "GoldCoin", k});
        w.npcs.insert_or_assign("v", n);
        w.chat_log.assign(static_cast<std::size_t>(characters), {"a", std::string(name, 't'), 1});
        return encode_message(SM{SM::WorldState{std::move(w)}});
    };
    // The large and small worlds differ in entry counts, text lengths and the optional buff, so
    // anything left over from the large one would show after decoding the small one.
    const Bytes big = world(40, 30, 12, true, 300);
    const Bytes small = world(3, 2, 1, false, 2);
    // Half a body fails partway through, which can leave the reused message partly overwritten for
    // the next body to deal with.
    const Bytes cut(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(big.size() / 2));
    Bytes bad_utf8 = small;
    // The last chat text is two letters followed by a one-byte time, so the third byte from the
    // end is its first letter. FF cannot occur in valid UTF-8.
    bad_utf8[bad_utf8.size() - 3] = 0xFF; // inside the last chat text
    const Bytes unsorted = hex("0D 00 00 03"
                               "01 62  00 01 31 00 00000000 00000000 00000000 00"
                               "01 61  00 01 32 00 00000000 00000000 00000000 00"
                               "01 62  00 01 33 00 00000000 00000000 00000000 00"
                               "00");
    const Bytes chat = encode_message(SM{SM::Chat{"Ann", "hi", 3}});
    // Each body decoded in turn into the same message, whatever the one before left in it.
    const Bytes bodies[] = {big,  small, big,      unsorted, big,   cut,  small,
                            chat, big,   bad_utf8, big,      small, small};
    // The second pass sets a budget of 4000, so a body charged more than that has to fail in the
    // same way on both paths.
    for (const std::size_t budget : {Reader::unlimited, std::size_t{4000}}) {
        // The message outlives the inner loop on purpose: each body meets what the previous one
        // left, including after a failure.
        SM reused;
        int n = 0;
        for (const Bytes& body : bodies) {
            const auto fresh = decode_message(body, budget);
            const auto into = decode_message_into(body, reused, budget);
            // This stops the test on a mismatch, because the lines below read value() or error()
            // on both results according to one of them.
            ASSERT_EQ(fresh.ok(), into.ok()) << "body " << n;
            if (fresh.ok()) {
                EXPECT_EQ(reused, fresh.value().data) << "body " << n;
                EXPECT_EQ(into.value().used, fresh.value().used) << "body " << n;
                // The memory charge must not shrink because the reused message already owns
                // storage; otherwise a budget would depend on what was decoded before.
                EXPECT_EQ(into.value().spent, fresh.value().spent) << "body " << n;
            } else {
                EXPECT_EQ(into.error(), fresh.error()) << "body " << n;
            }
            ++n;
        }
    }
}

TEST(Codec, TrailingBytesAreNotAnErrorAndUsedTellsWhereTheMessageEnds) {
    auto got = decode_message(hex("07 AA BB"));
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value().data, SM{SM::CreateCharacterOk{}});
    // Variant 07 has no fields, so only its tag is consumed and the two extra bytes are left to
    // the caller.
    EXPECT_EQ(got.value().used, 1u);
}

// Every failure kind, reached through real message bodies.
TEST(DecodeFailures, EveryKindIsReached) {
    // The context names the type being read when decoding stopped. A bad tag blames the enum,
    // while a bad field blames the variant that holds it. The last case passes tag 0F for Attack
    // and then fails inside its first field, so the context is TargetType.
    const struct {
        const char* body;
        DecodeFailureKind kind;
        std::string_view context;
    } cases[] = {
        {"", DecodeFailureKind::EndOfData, "enum ServerMessage"},
        {"01 05 61 62", DecodeFailureKind::EndOfData, "struct variant ServerMessage::ConnectFail"},
        {"11 FD 00 00 00 00 00 00 00 00", DecodeFailureKind::BadIntegerMarker,
         "struct variant ServerMessage::Xp"},
        {"FD 00 00 00 00 00 00 00 00", DecodeFailureKind::BadIntegerMarker, "enum ServerMessage"},
        {"01 FE", DecodeFailureKind::BadIntegerMarker, "struct variant ServerMessage::ConnectFail"},
        {"01 02 C3 28", DecodeFailureKind::InvalidUtf8,
         "struct variant ServerMessage::ConnectFail"},
        {"14", DecodeFailureKind::UnknownVariant, "enum ServerMessage"},
        {"0F 04", DecodeFailureKind::UnknownVariant, "enum TargetType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const DecodeFailure f = server_failure(hex(c.body));
        EXPECT_EQ(f.kind, c.kind) << describe(f);
        EXPECT_EQ(f.context, c.context);
    }
}

TEST(DecodeFailures, CarryTheirDetails) {
    const DecodeFailure eod = server_failure(hex("01 05 61 62"));
    // The text declares five bytes and two are present, so three are missing.
    EXPECT_EQ(eod.missing, 3u);

    const DecodeFailure variant = server_failure(hex("14"));
    // Hex 14 is 20, the first number past the last server variant. Adding a variant means updating
    // this limit and the expected text.
    EXPECT_EQ(variant.variant, 20u);
    EXPECT_EQ(variant.expected, "variant index 0 <= i < 20");
    const DecodeFailure mob = server_failure(hex("0F 04"));
    EXPECT_EQ(mob.expected, "variant index 0 <= i < 4");

    const DecodeFailure utf8 = server_failure(hex("01 03 61 C3 28"));
    // The offset counts from the start of the text and not of the body: a is valid at 0, and the
    // broken sequence starts at 1 because 28 cannot follow C3.
    EXPECT_EQ(utf8.utf8_offset, 1u);
}

TEST(DecodeFailures, BoolAndOptionTagsAboveOneFail) {
    CharacterSnapshot c;
    Bytes bad_bool = encode_value(c);
    // The final byte of the record is the seated flag, where only 0 and 1 are accepted.
    bad_bool.back() = 2;
    auto b = decode_value<CharacterSnapshot>(bad_bool);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().kind, DecodeFailureKind::InvalidBool);
    EXPECT_EQ(b.error().byte, 2);
    EXPECT_EQ(b.error().context, "struct CharacterSnapshot");

    Bytes bad_tag = encode_value(c);
    // With no buff set, the option tag sits just before that flag. A value of 2 has its own
    // failure kind, separate from a bad bool.
    bad_tag[bad_tag.size() - 2] = 2;
    auto t = decode_value<CharacterSnapshot>(bad_tag);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().kind, DecodeFailureKind::InvalidOptionTag);
    EXPECT_EQ(t.error().byte, 2);
}

TEST(DecodeFailures, ThirtyTwoBitFieldsRejectFdWhileSixtyFourBitOnesAcceptIt) {
    // Level (u32) of a summary: FD fails.
    EXPECT_EQ(server_failure(hex("06 01 00 00 FD 01 00 00 00 00 00 00 00")).kind,
              DecodeFailureKind::BadIntegerMarker);
    // Amount (i32) of an Xp: FD fails (above). Mob id key (u32): FD fails.
    EXPECT_EQ(server_failure(hex("0D 00 01 FD 01 00 00 00 00 00 00 00")).kind,
              DecodeFailureKind::BadIntegerMarker);
    // A text length and a chat time (i64) take FD.
    const SM chat = decode_server(hex("0E FD 01 00 00 00 00 00 00 00 41 00"
                                      "FD 04 00 00 00 00 00 00 00"));
    // The length 1 is written in the wide eight-byte form and still accepted, so a number need not
    // use its shortest form. The time bytes hold 4, which zigzag turns back into 2.
    EXPECT_EQ(chat, (SM{SM::Chat{"A", "", 2}}));
}

TEST(DecodeFailures, HugeDeclaredLengthsFailWithoutReserving) {
    // A text length near 2^63, a list count near 2^64: EndOfData, and nothing huge allocated
    // (the sanitizer build would report an allocation of that size).
    const DecodeFailure text = server_failure(hex("01 FD FF FF FF FF FF FF FF 7F 41"));
    EXPECT_EQ(text.kind, DecodeFailureKind::EndOfData);
    // One byte of the text is present, so the missing count is the declared length less one. It
    // must be computed without wrapping around.
    EXPECT_EQ(text.missing, 0x7FFFFFFFFFFFFFFFull - 1);
    // The count claims far more entries than the single byte left could hold, so decoding has to
    // run out of data instead of trusting the count for storage.
    const DecodeFailure list = server_failure(hex("02 FD FF FF FF FF FF FF FF FF 00"));
    EXPECT_EQ(list.kind, DecodeFailureKind::EndOfData);
    // The same oversized count, this time for the inventory slots at the start of PlayerData.
    const DecodeFailure slots = server_failure(hex("12 FD FF FF FF FF FF FF FF FF 00"));
    EXPECT_EQ(slots.kind, DecodeFailureKind::EndOfData);
}

TEST(DecodableTypes, EnumsAndStatsCarryTheirNames) {
    // Hex 0B is the last equipment slot, and 0C just below is the first value that must fail.
    auto slot = decode_value<equipment::EquipSlot>(hex("0B"));
    ASSERT_TRUE(slot.ok());
    EXPECT_EQ(slot.value().data, equipment::EquipSlot::Back);
    auto bad_slot = decode_value<equipment::EquipSlot>(hex("0C"));
    ASSERT_FALSE(bad_slot.ok());
    EXPECT_EQ(bad_slot.error().context, "enum EquipSlot");
    // Each of these bytes is the first one past the end of its enum, so adding a member to
    // ItemType, ItemKind or TileKind makes the matching line fail.
    EXPECT_EQ(decode_value<items::ItemType>(hex("03")).error().context, "enum ItemType");
    EXPECT_EQ(decode_value<items::ItemKind>(hex("09")).error().context, "enum ItemKind");
    EXPECT_EQ(decode_value<map::TileKind>(hex("06")).error().context, "enum TileKind");
    EXPECT_EQ(decode_value<map::TileKind>(hex("05")).value().data, map::TileKind::Wood);

    const equipment::Stats stats{10, 5, 2, 12, 3, 50};
    // All six numbers are signed, so each is doubled by zigzag: 10 becomes 20, or 14 in hex, and
    // 50 becomes 100, or 64.
    EXPECT_EQ(encode_value(stats), hex("14 0A 04 18 06 64"));
    EXPECT_EQ(decode_value<equipment::Stats>(hex("14 0A 04")).error().context, "struct Stats");
    EXPECT_EQ(decode_value<inventory::ItemStack>(hex("00")).error().context, "struct ItemStack");
    // One slot is declared and its option tag is 2, so the failure is put down to the inventory
    // and not to an item stack.
    EXPECT_EQ(decode_value<inventory::Inventory>(hex("01 02")).error().context, "struct Inventory");
}

TEST(DecodableTypes, InventoryLayout) {
    inventory::Inventory inv = inventory::Inventory::create(2, 300);
    inv.slots[1] = inventory::ItemStack{"Bread", 1, 20, "Food"};
    // Two slots follow the count: 00 for the empty one, then 01 and the stack. Amount 1 and stack
    // size 20 are signed and become 02 and 28, while the row length 300 is unsigned and closes the
    // record as FB 2C 01.
    EXPECT_EQ(encode_value(inv), hex("02 00 01 05 42 72 65 61 64 02 28 04 46 6F 6F 64 FB 2C 01"));
}

} // namespace
} // namespace shared::proto
