#pragma once
// WorldSnapshot: the whole world as one ServerMessage::WorldState carries it.
// Map keys travel ahead of each record; nothing ties a key to the record's own key or id.
// The maps are FlatMaps (util/flat_map.hpp): sorted vectors with std::map-like reads.
#include "proto/mob_kind.hpp"
#include "proto/records.hpp"
#include "proto/vec2.hpp"
#include "util/flat_map.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shared::proto {

// One character in the world.
struct CharacterSnapshot {
    std::string key;
    std::string account;
    std::string name;
    std::string class_;
    std::uint32_t level = 0;
    std::int32_t xp = 0;
    Vec2 position;
    Vec2 direction;
    float facing = 0.0f; // yaw in radians about the vertical axis
    std::int32_t health = 0;
    std::int32_t max_health = 0;
    std::optional<double> food_buff_end; // seconds since the Unix epoch; absent without a buff
    bool seated = false;

    bool operator==(const CharacterSnapshot&) const = default;
};

// One mob.
struct MobSnapshot {
    std::uint32_t id = 0;
    std::string name;
    MobKind kind = MobKind::Skeleton;
    Vec2 position;
    float facing = 0.0f;
    std::int32_t health = 0;
    std::int32_t max_health = 0;

    bool operator==(const MobSnapshot&) const = default;
};

// One NPC; the client treats every NPC as a vendor.
struct NpcSnapshot {
    std::string id;
    std::string name;
    std::uint32_t level = 0;
    Vec2 position;
    float facing = 0.0f;
    std::vector<StockEntry> stock; // in the server's order

    bool operator==(const NpcSnapshot&) const = default;
};

struct WorldSnapshot {
    FlatMap<std::string, CharacterSnapshot> characters; // by character key
    FlatMap<std::uint32_t, MobSnapshot> mobs;           // by mob id
    FlatMap<std::string, NpcSnapshot> npcs;             // by NPC id
    std::vector<ChatEntry> chat_log;                    // oldest line first

    bool operator==(const WorldSnapshot&) const = default;
};

} // namespace shared::proto
