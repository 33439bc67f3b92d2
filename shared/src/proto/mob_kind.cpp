/*
 * Holds the fixed numbers of each mob kind; die_of() feeds both the roll and its printed text, so
 * the two always agree.
 */
#include "proto/mob_kind.hpp"

#include "rng/wyrand.hpp"

namespace shared::proto {
namespace {

// Base and die size: a roll is base + 1dN, so damage spans base + 1 to base + N.
struct DamageDie {
    std::int32_t base;
    std::uint32_t die;
};

constexpr DamageDie die_of(MobKind kind) {
    switch (kind) {
    case MobKind::Skeleton:
        return {1, 4};
    case MobKind::Goblin:
        return {4, 6};
    case MobKind::Orc:
        return {7, 10};
    case MobKind::Ghoul:
        return {8, 10};
    }
    // Reached only by a value outside the four enumerators, which then rolls as a Skeleton.
    return {1, 4};
}

} // namespace

std::int32_t damage(MobKind kind, std::uint64_t& state) {
    const DamageDie d = die_of(kind);
    // The draw is 0 to die - 1, hence the + 1: a Goblin deals 5 on a draw of 0 and 10 on 5.
    return d.base + 1 + static_cast<std::int32_t>(rng::wyrand_bounded(state, d.die));
}

std::string damage_text(MobKind kind) {
    const DamageDie d = die_of(kind);
    return std::to_string(d.base) + " + 1d" + std::to_string(d.die);
}

std::vector<LootEntry> loot(MobKind kind) {
    switch (kind) {
    case MobKind::Skeleton:
        return {{"Gold Coin", 1, 2, 0.4f}};
    case MobKind::Goblin:
        return {{"Gold Coin", 1, 3, 0.5f}};
    case MobKind::Orc:
        return {{"Gold Coin", 2, 6, 0.65f}};
    case MobKind::Ghoul:
        return {{"Gold Coin", 3, 8, 0.75f}};
    }
    // A value outside the enumerators drops nothing.
    return {};
}

} // namespace shared::proto
