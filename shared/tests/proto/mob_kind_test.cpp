/*
 * Pins down mob damage and loot. Damage is a fixed part plus a die roll drawn from a caller-held
 * random state, so a given state gives a repeatable result.
 */
#include "proto/mob_kind.hpp"
#include "rng/wyrand.hpp"

#include <gtest/gtest.h>

namespace shared::proto {
namespace {

constexpr MobKind kinds[] = {MobKind::Skeleton, MobKind::Goblin, MobKind::Orc, MobKind::Ghoul};

TEST(MobDamage, FirstRollFromStateZero) {
    const std::int32_t expected[] = {4, 8, 13, 14};
    for (int i = 0; i < 4; ++i) {
        // The state restarts at zero for each kind, so the expected values differ only by die and
        // fixed part: the Orc's 13 is 7 + 6.
        std::uint64_t state = 0;
        EXPECT_EQ(damage(kinds[i], state), expected[i]);
        EXPECT_EQ(state, 0x2d358dccaa6c78a5ull);
    }
}

TEST(MobDamage, StaysInsideTheRangeAndReachesBothEnds) {
    // Ranges follow from the formulas: 4 + 1d6 spans 5 to 10. With 5000 rolls from a fixed seed,
    // hitting both ends is repeatable, not luck.
    const std::pair<int, int> ranges[] = {{2, 5}, {5, 10}, {8, 17}, {9, 18}};
    for (int i = 0; i < 4; ++i) {
        std::uint64_t state = 12345;
        int lo = 1000, hi = -1000;
        for (int n = 0; n < 5000; ++n) {
            const int d = damage(kinds[i], state);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_EQ(lo, ranges[i].first);
        EXPECT_EQ(hi, ranges[i].second);
    }
}

TEST(MobDamage, TextAndLoot) {
    EXPECT_EQ(damage_text(MobKind::Skeleton), "1 + 1d4");
    EXPECT_EQ(damage_text(MobKind::Goblin), "4 + 1d6");
    EXPECT_EQ(damage_text(MobKind::Orc), "7 + 1d10");
    EXPECT_EQ(damage_text(MobKind::Ghoul), "8 + 1d10");
    const LootEntry expected[] = {{"Gold Coin", 1, 2, 0.4f},
                                  {"Gold Coin", 1, 3, 0.5f},
                                  {"Gold Coin", 2, 6, 0.65f},
                                  {"Gold Coin", 3, 8, 0.75f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loot(kinds[i]), std::vector{expected[i]});
}

} // namespace
} // namespace shared::proto
