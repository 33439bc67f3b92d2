#pragma once
// The one world every selected character plays in, for tests and local play.
//
// What: characters enter at the start point with their lasting data and walk on land with their
// last Move; three mobs of each kind wander near the start; one vendor stands by. The requests
// of a character in the world are applied here: movement, targets, chat and the item requests
// (item_rules.hpp), with PlayerData after every change and a server chat line for a refusal. A
// character and the mob it targets close by trade blows once a second, with damage from the
// shared rules; a slain mob gives experience (levels rise) and loot and comes back after a
// while. Bread's food buff heals until it runs out or a fight starts. Every character sees the
// others, the mobs, the vendor and the chat lines.
// Deterministic: one wyrand state from the seed, and time comes in as arguments.
// Not: accounts, sockets or threads (server_core.hpp, game_server.hpp).
// Use: `join` on entering, `apply` each request of a character in the world, `tick` at a fixed
// step, `leave` when it goes; deliver what each returns.

#include "devserver/character.hpp"
#include "proto/message.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// One message for one character, or for every character in the world when `to` is empty.
struct Delivery {
    std::string to;
    shared::proto::ServerMessage message;
    bool operator==(const Delivery&) const = default;
};
using Outbox = std::vector<Delivery>;

// Who enters the world.
struct Identity {
    std::string key; // the character key the client derives: "account:name", lower case
    std::string account;
    std::string name;
    std::string class_;
};

// The vendor's key in the snapshot, and the name the vendor window shows.
inline constexpr const char* vendor_key = "vendor_1";
inline constexpr const char* vendor_name = "Quendal";
// Where every character enters, on the path patch in the island's south.
inline constexpr shared::proto::Vec2 start_position{160.0f, 244.0f};
// Where the vendor stands, a few steps from the start.
inline constexpr shared::proto::Vec2 vendor_position{162.5f, 241.5f};
inline constexpr std::uint64_t default_seed = 0x5eed;
// Player walking speed, units per second.
inline constexpr float player_speed = 4.0f;
// Farthest a targeted mob may be for a fight.
inline constexpr float fight_range = 3.0f;
// Farthest a buyer may stand from the vendor: the distance at which the client opens its window.
inline constexpr float vendor_range = 10.0f;
// Seconds a slain mob stays away.
inline constexpr float mob_respawn_secs = 10.0f;
// Bread: "Restores 2 HP/s for 60s. Buff stops on combat."
inline constexpr const char* food_buff = "food_buff";
inline constexpr double food_buff_secs = 60.0;
inline constexpr std::int32_t food_heal_per_sec = 2;
// Chat lines a snapshot carries: the client shows this many, newest first.
inline constexpr std::size_t chat_lines_kept = 20;
// The sender of the server's own lines, as the client writes refused purchases.
inline constexpr const char* server_sender = "[SERVER]";

class LivingWorld {
public:
    explicit LivingWorld(std::uint64_t seed = default_seed);

    bool contains(std::string_view key) const { return heroes_.count(key) != 0; }
    std::size_t population() const { return heroes_.size(); }
    // Puts a character at the start with full health; its PlayerData and first snapshot.
    Outbox join(const Identity& who, CharacterData data);
    // Takes a character out; its data to keep, none when it was not in the world.
    std::optional<CharacterData> leave(std::string_view key);
    // Applies one request of character `key` at Unix time `now`; what was done, for the record:
    // "applied", "unchanged", "ignored: ..." or "refused: ...".
    std::string apply(std::string_view key, const shared::proto::ClientMessage& request, double now,
                      Outbox& out);
    // Advances `dt` seconds ending at Unix time `now`: the step's events, then each
    // character's snapshot.
    Outbox tick(float dt, double now);

    // The world as `key` sees it: everyone, the living mobs, the vendor and the chat lines,
    // the character's own server lines among them.
    shared::proto::WorldSnapshot snapshot_for(std::string_view key) const;
    // The lasting data of a character in the world.
    const CharacterData* data_of(std::string_view key) const;

private:
    struct Line {
        std::uint64_t seq = 0;
        shared::proto::ChatEntry entry;
    };
    struct Hero {
        shared::proto::CharacterSnapshot snap;
        CharacterData data;
        shared::proto::Vec2 direction;
        shared::proto::TargetType target_type = shared::proto::TargetType::None;
        std::string target_id;
        float swing_timer = 0.0f;
        float heal_timer = 0.0f;
        std::deque<Line> notices; // the server's lines to this character alone
    };
    struct Mob {
        shared::proto::MobSnapshot snap;
        shared::proto::Vec2 home;
        shared::proto::Vec2 goal;
        float rest = 0.0f; // seconds until the next wander goal
        float down = 0.0f; // seconds until a slain mob comes back; 0 while it lives
    };

    Hero* hero(std::string_view key);
    Mob* living_mob(std::string_view id);
    std::string item_request(Hero& h, const shared::proto::ClientMessage& request, double now,
                             Outbox& out);
    void player_data(const Hero& h, Outbox& out) const;
    void notice(Hero& h, std::string text, double now);
    void walk(Hero& h, float dt);
    void feed(Hero& h, float dt, double now, Outbox& out);
    void wander(Mob& mob, float dt);
    void fight(Hero& h, float dt, double now, Outbox& out);
    void slay(Hero& h, Mob& mob, double now, Outbox& out);
    void gain_xp(Hero& h, std::int32_t xp);
    float draw(float lo, float hi);

    std::map<std::string, Hero, std::less<>> heroes_;
    std::vector<Mob> mobs_; // by id - 1
    shared::proto::NpcSnapshot vendor_;
    std::deque<Line> chat_;
    std::uint64_t next_seq_ = 0;
    std::uint64_t rng_;
};

} // namespace devserver
