/*
 * Pins the generated island: the kind of each tile, the heights of tiles and corners, the ground
 * height between corners, and random picks from the path patch. Hand-picked points cover borders
 * and coordinates off the map, then counts over the full map catch changes those points miss.
 * Tiles form a 320 by 320 grid, while corners need one more per side. Ground height is checked
 * against the corner heights, so a corner error can surface in both tests.
 */
#include "map/island.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace shared::map {
namespace {

using K = TileKind;

TEST(TileKind, Landmarks) {
    // Many points come in pairs across a border: at y 240, x 27 is water and 28 is beach, and x 55
    // is grass and 56 is wood. Coordinates off the map, such as -1 or 320, count as water.
    const struct {
        int x, y;
        TileKind kind;
    } cases[] = {
        {-1, 0, K::Water},    {320, 0, K::Water},  {0, 320, K::Water},   {27, 240, K::Water},
        {28, 240, K::Beach},  {160, 244, K::Path}, {156, 241, K::Grass}, {56, 240, K::Wood},
        {58, 240, K::Wood},   {71, 241, K::Wood},  {250, 240, K::Wood},  {262, 240, K::Wood},
        {263, 241, K::Wood},  {55, 240, K::Grass}, {72, 240, K::Grass},  {64, 64, K::Water},
        {70, 100, K::Beach},  {72, 100, K::Grass}, {38, 116, K::Desert}, {37, 116, K::Grass},
        {291, 255, K::Beach}, {42, 214, K::Wood},  {42, 227, K::Wood},   {41, 214, K::Beach},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tile_kind(c.x, c.y), c.kind) << c.x << "," << c.y;
    }
}

TEST(TileHeight, Landmarks) {
    // Along y 150 the water deepens by 0.2 per tile away from the shore: x 69 is -0.2, 68 is -0.4
    // and 67 is -0.6. The drop stops at -0.8, the value at x 64 and at the map's corner.
    const struct {
        int x, y;
        float h;
    } cases[] = {
        {40, 220, -0.25f}, {60, 238, -0.25f}, {38, 220, -0.8f}, {60, 244, -0.6f},
        {58, 200, -0.2f},  {64, 150, -0.8f},  {67, 150, -0.6f}, {68, 150, -0.4f},
        {69, 150, -0.2f},  {0, 0, -0.8f},     {160, 244, 0.5f}, {42, 220, 0.2f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(tile_height(c.x, c.y), c.h) << c.x << "," << c.y;
    }
}

TEST(VertexHeight, Landmarks) {
    // Corner 320, 320 is a real one, since a row of 320 tiles has 321 corners. The last case uses
    // the extreme 32-bit values, where a plain x - 1 or y + 1 would overflow.
    const struct {
        int x, y;
        float h;
    } cases[] = {
        {160, 244, 0.5f},
        {42, 220, 0.2f},
        {43, 220, 0.2f},
        {44, 220, 0.2f},
        {42, 214, 0.5f},
        {58, 240, 0.2f},
        {70, 70, -0.2f},
        {64, 64, -0.8f},
        {0, 0, -0.8f},
        {320, 320, -0.8f},
        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), -0.8f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(vertex_height(c.x, c.y), c.h) << c.x << "," << c.y;
    }
}

// Counts of each value over the whole map (tiles) and all 321 x 321 corners.
TEST(IslandCounts, TilesHeightsAndCorners) {
    const auto island = generate_island();
    // These size checks are assertions because the loop indexes rows and columns without further
    // checks.
    ASSERT_EQ(island.size(), 320u);
    std::map<TileKind, int> kinds;
    std::map<float, int> heights;
    for (int y = 0; y < 320; ++y) {
        ASSERT_EQ(island[y].size(), 320u);
        for (int x = 0; x < 320; ++x) {
            // The generated map is indexed row first, as [y][x], while the functions take x first.
            ASSERT_EQ(island[y][x], tile_kind(x, y));
            ++kinds[island[y][x]];
            ++heights[tile_height(x, y)];
        }
    }
    // The counts add up to 102400, which is 320 times 320.
    EXPECT_EQ(kinds, (std::map<TileKind, int>{{K::Water, 62632},
                                              {K::Grass, 35552},
                                              {K::Path, 32},
                                              {K::Desert, 800},
                                              {K::Beach, 3152},
                                              {K::Wood, 232}}));
    const float step = 0.8f;
    // Map keys must match the computed floats exactly, so depths are built by repeated float
    // arithmetic and not written as rounded literals. depth(1) is -0.2 and depth(4) is -0.8.
    const auto depth = [&](int n) { return static_cast<float>(n) * -0.25f * step; };
    // Grass, path, desert and beach together make the 39536 tiles at 0.5, and the 232 at 0.2 equal
    // the wood count. The other five heights add up to the 62632 water tiles.
    EXPECT_EQ(heights, (std::map<float, int>{{0.5f, 39536},
                                             {0.2f, 232},
                                             {depth(1), 1596},
                                             {-0.25f, 456},
                                             {depth(2), 1668},
                                             {depth(3), 1740},
                                             {depth(4), 57172}}));
    std::map<float, int> corners;
    // Both loops include 320, giving 321 times 321 or 103041 corners.
    for (int y = 0; y <= 320; ++y) {
        for (int x = 0; x <= 320; ++x)
            ++corners[vertex_height(x, y)];
    }
    EXPECT_EQ(corners, (std::map<float, int>{{0.5f, 38753},
                                             {0.2f, 292},
                                             {depth(1), 1544},
                                             {-0.25f, 348},
                                             {depth(2), 1648},
                                             {depth(3), 1720},
                                             {depth(4), 58736}}));
}

TEST(GroundHeight, BilinearOverCorners) {
    EXPECT_FLOAT_EQ(ground_height(120.5f, 120.5f), 0.5f);
    // On whole coordinates the blend must reduce to the single corner at that point.
    for (auto [x, z] : {std::pair{42, 220}, {70, 70}, {58, 240}, {0, 0}}) {
        EXPECT_FLOAT_EQ(ground_height(static_cast<float>(x), static_cast<float>(z)),
                        vertex_height(x, z));
    }
    // Halfway between a bridge corner (0.2) and the next corner along x.
    const float mid = ground_height(44.5f, 220.0f);
    EXPECT_FLOAT_EQ(mid, 0.5f * vertex_height(44, 220) + 0.5f * vertex_height(45, 220));
    // Out-of-range inputs saturate the tile index instead of overflowing (the sanitizer build
    // checks the conversion); the interpolation itself then carries the NaN through.
    EXPECT_TRUE(std::isnan(ground_height(std::nanf(""), 0.0f)));
    // Nothing is compared here; the call only has to run, since casting such a float straight to a
    // 32-bit integer is undefined.
    static_cast<void>(ground_height(1e30f, -1e30f));
}

TEST(PathPatch, TwoStepsAndInsideThePatch) {
    std::uint64_t state = 0;
    for (int i = 0; i < 500; ++i) {
        const std::uint64_t before = state;
        const auto [x, y] = random_path_patch_tile(state);
        // Each pick moves the state on by exactly two steps of the constant, with unsigned
        // wraparound. Using one draw more or less would change every later pick made from the same
        // state.
        EXPECT_EQ(state, before + 2 * 0x2d358dccaa6c78a5ull);
        EXPECT_EQ(tile_kind(x, y), K::Path);
    }
}

} // namespace
} // namespace shared::map
