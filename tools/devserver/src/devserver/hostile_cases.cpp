/*
 * Builds bursts of valid frames that test how well a client bounds its memory, and one ordinary
 * world for comparison. Bursts of names, entities and attacks are assembled as ServerMessage
 * values and encoded; the empty slots and empty chat lines are written as raw bytes, so millions
 * of entries never exist as objects on this side. The case table pairs each builder with a screen,
 * a heap bound and a repeat plan. A burst's bytes are made when its function is called, not when
 * the table is.
 */
#include "devserver/hostile_cases.hpp"

#include "proto/frame.hpp"
#include "proto/message.hpp"

#include <cstring>

namespace devserver {
namespace {

using client::state::AppState;
using shared::proto::Bytes;
using shared::proto::ServerMessage;

constexpr std::size_t MiB = 1024 * 1024;
// The client's frame cap: the "at cap" cases fill it exactly.
constexpr std::size_t frame_cap = 4 * MiB;
// The largest body the length field could carry before the cap was lowered.
constexpr std::size_t old_frame_cap = 16 * MiB;

// A frame around `body`.
Bytes framed(const Bytes& body) {
    // The prefix is big-endian and counts the body without its own four bytes: a body of 300 bytes
    // starts with 0, 0, 1, 44.
    Bytes out;
    out.reserve(body.size() + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void append(Bytes& out, const ServerMessage& m) {
    // Each message gets a frame of its own, so one buffer can hold many frames back to back.
    const Bytes f = shared::proto::encode_frame(m);
    out.insert(out.end(), f.begin(), f.end());
}

// Text of `size` bytes: words and spaces, so wrapping has places to break.
std::string words(std::size_t size) {
    // The phrase is 27 bytes long and the last copy is cut to fit, so the size is met exactly: 30
    // bytes are one whole phrase and "lor".
    static constexpr std::string_view word = "lorem ipsum dolor sit amet ";
    std::string s;
    s.reserve(size);
    while (s.size() < size)
        s.append(word.substr(0, std::min(word.size(), size - s.size())));
    return s;
}

// One chat line whose whole frame body is `body_size` bytes.
Bytes chat_of_body_size(std::size_t body_size) {
    // Tag, sender "x" (2 bytes), the text's 5-byte length form, time 0.
    const std::size_t text = body_size - 1 - 2 - 5 - 1;
    // The nine bytes around the text bring the body to exactly body_size: 16 MiB leaves room for
    // 16777207 characters. This holds only while the text is long enough to need the 5-byte
    // length; a body_size below nine would wrap around.
    return shared::proto::encode_frame(
        ServerMessage{ServerMessage::Chat{"x", std::string(text, 'x'), 0}});
}

// PlayerData whose inventory holds as many empty slots as fill a body of `body_size` bytes.
Bytes empty_slots(std::size_t body_size) {
    // Tag, count (5 bytes), slots, row length, empty equipment map, six zero stats.
    const std::size_t slots = body_size - 1 - 5 - 1 - 1 - 6;
    // The fixed parts take 14 bytes and each slot one, so a 4 MiB body holds 4194290 slots. The
    // parts written below must keep adding up to what the subtraction assumed, or the body misses
    // its target size. A body_size under 14 would wrap around.
    Bytes body;
    body.reserve(body_size);
    body.push_back(18);
    // The count is a lead byte and four bytes with the lowest first, the reverse of the frame
    // prefix: 4194290 is written as 0xF2, 0xFF, 0x3F, 0x00.
    body.push_back(0xFC);
    for (int i = 0; i < 4; ++i)
        body.push_back(static_cast<std::uint8_t>(slots >> (8 * i)));
    body.resize(body.size() + slots, 0); // every slot absent
    body.push_back(5);
    body.push_back(0);
    body.resize(body.size() + 6, 0);
    return framed(body);
}

// A world snapshot with nothing but as many empty chat lines as fit a body of `body_size`.
Bytes empty_chat_log(std::size_t body_size) {
    // Each empty line takes three bytes after nine fixed ones, and the division rounds down. For 4
    // MiB that gives 1398098 lines and a body of 4194303 bytes, one under the cap, so the body may
    // fall up to two bytes short but never exceeds body_size.
    const std::size_t lines = (body_size - 1 - 3 - 5) / 3;
    Bytes body;
    body.reserve(body_size);
    body.push_back(13);
    body.insert(body.end(), {0, 0, 0}); // no characters, mobs or NPCs
    body.push_back(0xFC);
    for (int i = 0; i < 4; ++i)
        body.push_back(static_cast<std::uint8_t>(lines >> (8 * i)));
    body.resize(body.size() + lines * 3, 0); // sender "", text "", time 0
    return framed(body);
}

shared::proto::CharacterSnapshot own_character(std::string name) {
    shared::proto::CharacterSnapshot me;
    // The key stays the same whatever name is passed in, so an oversized name still belongs to the
    // client's own character.
    me.key = std::string(hostile_char_key);
    me.account = std::string(hostile_account);
    me.name = std::move(name);
    me.class_ = "Warrior";
    me.level = 3;
    me.position = {160.0f, 244.0f};
    me.health = 80;
    me.max_health = 100;
    return me;
}

shared::proto::MobSnapshot mob(std::uint32_t id, float x, float y, std::string name) {
    shared::proto::MobSnapshot m;
    m.id = id;
    m.name = std::move(name);
    // Kinds repeat with every fourth id: mob 7 gets kind 3, as mob 3 does.
    m.kind = static_cast<shared::proto::MobKind>(id % 4);
    m.position = {x, y};
    m.health = 20;
    m.max_health = 20;
    return m;
}

shared::proto::NpcSnapshot vendor(std::string name) {
    shared::proto::NpcSnapshot n;
    n.id = "vendor";
    n.name = std::move(name);
    n.level = 5;
    n.position = {165.0f, 240.0f};
    n.stock = {{"Bread", "GoldCoin", 2}, {"Sword_Wood_01", "GoldCoin", 10}};
    return n;
}

Bytes hundred_thousand_mobs() {
    ServerMessage::WorldState w;
    w.data.characters.insert_or_assign(std::string(hostile_char_key), own_character("Hero"));
    for (std::uint32_t i = 0; i < 100000; ++i) {
        // A 320 x 320 grid of the island, the own character near its middle.
        const float x = static_cast<float>(i % 316) + 2.0f;
        // Integer division gives the row: mob 1000 is in row 3, column 52, and stands at (54, 5).
        // The last mob, 99999, stands at (145, 318).
        const float y = static_cast<float>(i / 316) + 2.0f;
        w.data.mobs.insert_or_assign(i, mob(i, x, y, "Goblin"));
    }
    return shared::proto::encode_frame(ServerMessage{std::move(w)});
}

Bytes hundred_thousand_attacks() {
    Bytes out;
    // Each attack becomes a small frame of its own, so the cost lies in the number of messages.
    // Attacker ids run from 0 to 11, the mob ids that legit_world_frame creates, and the target is
    // the client's own character.
    for (int i = 0; i < 100000; ++i) {
        ServerMessage::Attack a;
        a.attacker_type = shared::proto::TargetType::Mob;
        a.attacker_id = std::to_string(i % 12);
        a.target_type = shared::proto::TargetType::Player;
        a.target_id = std::string(hostile_char_key);
        a.damage = i % 20;
        a.weapon_image = "Sword_Wood_01";
        a.attacker_pos = {161.0f, 244.0f};
        a.target_pos = {160.0f, 244.0f};
        append(out, ServerMessage{std::move(a)});
    }
    return out;
}

Bytes hundred_thousand_characters() {
    ServerMessage::LoginOk ok;
    ok.characters.reserve(100000);
    // The counter makes the names distinct, from "Hero0" to "Hero99999", and the whole list goes
    // out as one frame.
    for (int i = 0; i < 100000; ++i)
        ok.characters.push_back({"Hero" + std::to_string(i), "Warrior", 1});
    return shared::proto::encode_frame(ServerMessage{std::move(ok)});
}

Bytes names_everywhere() {
    constexpr std::size_t MB = 1000 * 1000;
    ServerMessage::WorldState w;
    // Three texts of 1,000,000 bytes keep the snapshot near 3 MB, below the 4194304-byte cap, so
    // the frame size alone does not rule it out. The chat line follows as a second frame.
    w.data.characters.insert_or_assign(std::string(hostile_char_key), own_character(words(MB)));
    w.data.mobs.insert_or_assign(7u, mob(7, 163.0f, 246.0f, words(MB)));
    w.data.npcs.insert_or_assign("vendor", vendor(words(MB)));
    Bytes out = shared::proto::encode_frame(ServerMessage{std::move(w)});
    append(out, ServerMessage{ServerMessage::Chat{"mallory", words(MB), 0}});
    return out;
}

} // namespace

Bytes legit_world_frame() {
    ServerMessage::WorldState w;
    w.data.characters.insert_or_assign(std::string(hostile_char_key), own_character("Hero"));
    // Places twelve mobs in three rows of four, six units apart: mob 7 is in column 3, row 1, at
    // (168, 241).
    for (std::uint32_t i = 0; i < 12; ++i)
        w.data.mobs.insert_or_assign(i, mob(i, 150.0f + static_cast<float>(i % 4) * 6.0f,
                                            235.0f + static_cast<float>(i / 4) * 6.0f, "Goblin"));
    w.data.npcs.insert_or_assign("vendor", vendor("Vendor"));
    for (int i = 0; i < 5; ++i)
        w.data.chat_log.push_back({"Ann", "hello " + std::to_string(i), i});
    return shared::proto::encode_frame(ServerMessage{std::move(w)});
}

const std::vector<HostileCase>& hostile_cases() {
    constexpr std::size_t MB = 1000 * 1000;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. An empty interval means zero. Only mobs_100k is sent more than once, three
    // times at one-second intervals, and it is also the one case with the 64 MiB bound.
    static const std::vector<HostileCase> cases = {
        {"chat_line_1mb",
         "one chat line of 1 MB",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] {
             return shared::proto::encode_frame(
                 ServerMessage{ServerMessage::Chat{"mallory", words(MB), 0}});
         }},
        {"character_name_1mb",
         "a 1 MB name in the character list",
         AppState::Characters,
         32 * MiB,
         1,
         {},
         [] {
             // An ordinary second entry follows the oversized one, so the list also has a normal
             // row to show.
             return shared::proto::encode_frame(ServerMessage{
                 ServerMessage::CharacterList{{{words(MB), "Warrior", 1}, {"Bo", "Warrior", 7}}}});
         }},
        {"names_1mb_everywhere",
         "1 MB names on a mob, an NPC and the player, and a 1 MB chat line",
         AppState::Game,
         32 * MiB,
         1,
         {},
         names_everywhere},
        {"chat_16mib",
         "one valid 16 MiB chat message",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] { return chat_of_body_size(old_frame_cap); }},
        {"mobs_100k", "a snapshot of 100,000 mobs (2.6 MB), once a second", AppState::Game,
         64 * MiB, 3, std::chrono::milliseconds(1000), hundred_thousand_mobs},
        {"attacks_100k",
         "100,000 Attack messages in one burst (4.5 MB)",
         AppState::Game,
         32 * MiB,
         1,
         {},
         hundred_thousand_attacks},
        {"login_100k_characters",
         "a login reply listing 100,000 characters",
         AppState::Login,
         32 * MiB,
         1,
         {},
         hundred_thousand_characters},
        {"inventory_16m_slots",
         "PlayerData with 16.7 M empty inventory slots (16 MiB)",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] { return empty_slots(old_frame_cap); }},
        {"inventory_at_cap",
         "PlayerData with 4.2 M empty inventory slots (the 4 MiB frame cap)",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] { return empty_slots(frame_cap); }},
        {"chat_log_5m_lines",
         "a snapshot whose chat log holds 5.6 M empty lines",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] { return empty_chat_log(old_frame_cap); }},
        {"chat_log_at_cap",
         "a snapshot whose chat log holds 1.4 M empty lines (the frame cap)",
         AppState::Game,
         32 * MiB,
         1,
         {},
         [] { return empty_chat_log(frame_cap); }},
    };
    return cases;
}

} // namespace devserver
