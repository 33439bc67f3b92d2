#pragma once
// MobKind and its rules: the damage roll, the damage text and the loot table of each kind.
//
// The C++ spelling of `MobKind::damage`, `MobKind::damage_text` and `MobKind::loot` is the free
// functions damage(kind, state), damage_text(kind) and loot(kind) beside the enum (found by ADL).
// The damage roll draws from the caller's wyrand state (rng/wyrand.hpp); nothing here keeps state.
#include <cstdint>
#include <string>
#include <vector>

namespace shared::proto {

enum class MobKind : std::uint8_t {
    Skeleton = 0,
    Goblin = 1,
    Orc = 2,
    Ghoul = 3,
};

// One line of a mob kind's loot table.
struct LootEntry {
    std::string item;     // item name as the table holds it
    std::int32_t min = 0; // smallest amount dropped, included
    std::int32_t max = 0; // largest amount dropped, included
    float chance = 0.0f;  // probability (0 to 1) that the line drops at all

    bool operator==(const LootEntry&) const = default;
};

// One uniform damage roll from the kind's range; advances `state` by every draw it takes.
std::int32_t damage(MobKind kind, std::uint64_t& state);

// The kind's damage as "base + 1dN", e.g. "4 + 1d6" for a goblin.
std::string damage_text(MobKind kind);

// The kind's loot table (exactly one line).
std::vector<LootEntry> loot(MobKind kind);

} // namespace shared::proto
