/*
 * Tests a map whose entries come out as pairs sorted by key. Bulk filling uses append in any
 * order, followed by normalize, which sorts and collapses repeats; the other updates keep the
 * order themselves.
 */
#include "util/flat_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace shared {
namespace {

using Map = FlatMap<std::string, int>;

std::vector<std::pair<std::string, int>> items(const Map& m) {
    return {m.begin(), m.end()};
}

TEST(FlatMap, AppendedInAnyOrderNormalizesToSortedLastWins) {
    Map m;
    // The later value wins for a repeated key, so a must end at 5 and c at 6, even though their
    // entries aren't neighbours.
    for (auto [k, v] : {std::pair{"c", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}, {"c", 6}}) {
        m.append(k) = v;
    }
    m.normalize();
    EXPECT_EQ(items(m), (std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 4}, {"c", 6}}));

    Map sorted_repeat;
    sorted_repeat.append("a") = 1;
    sorted_repeat.append("a") = 2; // sorted but repeated: still collapsed
    sorted_repeat.normalize();
    EXPECT_EQ(items(sorted_repeat), (std::vector<std::pair<std::string, int>>{{"a", 2}}));
}

TEST(FlatMap, LookupsAndUpdates) {
    Map m{{"b", 2}, {"a", 1}};
    EXPECT_EQ(m.size(), 2u);
    EXPECT_TRUE(m.contains(std::string_view("a")));
    EXPECT_FALSE(m.contains("z"));
    EXPECT_EQ(m.count("a"), 1u);
    EXPECT_EQ(m.at("b"), 2);
    EXPECT_THROW(static_cast<void>(m.at("z")), std::out_of_range);
    EXPECT_EQ(m.get("z"), nullptr);
    // True means a new key was added, false that an existing value was replaced.
    EXPECT_TRUE(m.insert_or_assign("c", 3));
    EXPECT_FALSE(m.insert_or_assign("a", 10));
    m["d"] = 4;
    EXPECT_EQ(items(m),
              (std::vector<std::pair<std::string, int>>{{"a", 10}, {"b", 2}, {"c", 3}, {"d", 4}}));
    EXPECT_EQ(m.erase("b"), 1u);
    EXPECT_EQ(m.erase("b"), 0u);
    EXPECT_EQ(m.find("b"), m.end());
    EXPECT_EQ(m.find("c")->second, 3);
}

} // namespace
} // namespace shared
