/*
 * Works out tile kinds from fixed rectangles and turns them into heights. tile_kind() picks the
 * kind, tile_height_of() gives that kind its height, vertex_height() gathers the four tiles round
 * a corner, and vertex_height_of() reduces them to one value that ground_height() interpolates.
 * The terrain functions share no state, so they can be called in any order. The rectangles
 * overlap, which makes the order of the tests in tile_kind() part of the map's shape.
 */
#include "map/island.hpp"

#include "rng/wyrand.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace shared::map {
namespace {

constexpr bool in(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v >= lo && v <= hi;
}

// Plot columns start at these x, plot rows at these y; each plot is 30 x 30.
constexpr std::array<std::int32_t, 2> plot_x0{28, 262};
// Rows start 40 apart and plots are 30 deep, which leaves gaps of 10 tiles, such as y 216 to 225,
// for the bridges to cross.
constexpr std::array<std::int32_t, 4> plot_y0{226, 186, 146, 106};
constexpr std::int32_t plot_span = 30;

// Distance inside the island square to its nearest edge, or -1 outside it.
constexpr std::int32_t island_edge_distance(std::int32_t x, std::int32_t y) {
    if (!in(x, 64, 255) || !in(y, 64, 255)) return -1;
    return std::min({x - 64, y - 64, 255 - x, 255 - y});
}

// The zone is wider than the planks, x 39 to 46 around the bridge at 42 and 43, so the water on
// both sides gets the shallow bridge height.
bool in_bridge_zone(std::int32_t x, std::int32_t y) {
    const bool column = in(x, 39, 46) || in(x, 273, 280);
    const bool column_rows = in(y, 215, 227) || in(y, 175, 187) || in(y, 135, 147);
    const bool row = in(x, 56, 71) || in(x, 248, 263);
    return (column && column_rows) || (row && in(y, 238, 243));
}

// Per-axis distance from v to the span [lo, lo + plot_span - 1].
std::int32_t axis_distance(std::int32_t v, std::int32_t lo) {
    const std::int32_t hi = lo + plot_span - 1;
    if (v < lo) return lo - v;
    if (v > hi) return v - hi;
    return 0;
}

// Smallest Chebyshev distance from the tile to any plot.
std::int32_t plot_distance(std::int32_t x, std::int32_t y) {
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t x0 : plot_x0) {
        for (std::int32_t y0 : plot_y0) {
            best = std::min(best, std::max(axis_distance(x, x0), axis_distance(y, y0)));
        }
    }
    return best;
}

} // namespace

TileKind tile_kind(std::int32_t x, std::int32_t y) {
    if (!in(x, 0, map_size - 1) || !in(y, 0, map_size - 1)) return TileKind::Water;
    // The path patch and the bridges are tested first because they lie over other ground. The
    // bridge rows 214, 215, 226 and 227 belong to plots, and without this order they would come
    // out as beach.
    if (in(x, 156, 163) && in(y, 242, 245)) return TileKind::Path;
    if ((in(x, 42, 43) || in(x, 276, 277)) &&
        (in(y, 214, 227) || in(y, 174, 187) || in(y, 134, 147))) {
        return TileKind::Wood;
    }
    if (in(y, 240, 241) && (in(x, 56, 71) || in(x, 248, 263))) return TileKind::Wood;
    if (x < 28) return TileKind::Water;
    for (std::int32_t x0 : plot_x0) {
        if (!in(x, x0, x0 + plot_span - 1)) continue;
        for (std::int32_t y0 : plot_y0) {
            if (!in(y, y0, y0 + plot_span - 1)) continue;
            const std::int32_t lx = x - x0;
            const std::int32_t ly = y - y0;
            // Distance to the nearest plot edge, 0 on the rim. The outer two rings are beach, and
            // the middle 10 x 10 tiles are desert.
            const std::int32_t e = std::min({lx, ly, 29 - lx, 29 - ly});
            if (e < 2) return TileKind::Beach;
            if (in(lx, 10, 19) && in(ly, 10, 19)) return TileKind::Desert;
            return TileKind::Grass;
        }
    }
    const std::int32_t d = island_edge_distance(x, y);
    if (d >= 0) {
        // The rim of the island square is under water: distances 0 to 5 are sea, 6 and 7 beach,
        // and grass starts at 8.
        if (d < 6) return TileKind::Water;
        if (d < 8) return TileKind::Beach;
        return TileKind::Grass;
    }
    return TileKind::Water;
}

float tile_height(std::int32_t x, std::int32_t y) {
    return tile_height_of(tile_kind(x, y), x, y);
}

float tile_height_of(TileKind kind, std::int32_t x, std::int32_t y) {
    if (kind == TileKind::Wood) return 0.2f;
    if (kind != TileKind::Water) return 0.5f;
    if (in_bridge_zone(x, y)) return -0.25f;
    const std::int32_t d = island_edge_distance(x, y);
    // Counts tiles from land, so water deepens away from the shore. Inside the square, distance 5
    // gives 1 and a height of -0.2; distance 2 gives 4 and -0.8, the deepest step.
    std::int32_t n = d >= 0 ? 6 - d : plot_distance(x, y);
    n = std::clamp(n, 1, 4);
    return static_cast<float>(n) * -0.25f * 0.8f;
}

float vertex_height(std::int32_t vx, std::int32_t vy) {
    // Corners one step outside the coordinate range would overflow; they are sea either way.
    const std::int64_t cx = vx, cy = vy;
    TileKind kinds[4];
    float heights[4];
    int i = 0;
    for (std::int64_t ty : {cy - 1, cy}) {
        for (std::int64_t tx : {cx - 1, cx}) {
            // One tile beyond the map is already water at full depth, as is everything further
            // out, so clamping to that ring changes no result and lets the values fit 32 bits.
            const auto x = static_cast<std::int32_t>(std::clamp<std::int64_t>(tx, -1, map_size));
            const auto y = static_cast<std::int32_t>(std::clamp<std::int64_t>(ty, -1, map_size));
            kinds[i] = tile_kind(x, y);
            heights[i] = kinds[i] == TileKind::Wood ? 0.2f : tile_height_of(kinds[i], x, y);
            ++i;
        }
    }
    return vertex_height_of(kinds, heights);
}

// The lowest tile that is not wood sets the corner, so grass beside water at -0.2 slopes down to
// -0.2. Any wood raises the corner to at least 0.2, which keeps bridge edges level over water,
// while wood beside dry land stays at 0.5.
float vertex_height_of(const TileKind (&kinds)[4], const float (&heights)[4]) {
    float m = 0.5f;
    bool any_wood = false, any_other = false;
    for (int i = 0; i < 4; ++i) {
        if (kinds[i] == TileKind::Wood) {
            any_wood = true;
        } else {
            any_other = true;
            m = std::min(m, heights[i]);
        }
    }
    if (!any_wood) return m;
    if (!any_other) return 0.2f;
    return std::max(m, 0.2f);
}

namespace detail {

std::int32_t floor_to_int(float v) {
    if (std::isnan(v)) return 0;
    const float f = std::floor(v);
    // Converting a float outside the integer range is undefined, so both ends are cut off first.
    // The upper test uses 2147483648 because a float cannot hold 2147483647 exactly.
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

} // namespace detail

float ground_height(float x, float z) {
    return ground_height_from(x, z, vertex_height);
}

std::vector<std::vector<TileKind>> generate_island() {
    std::vector<std::vector<TileKind>> rows(map_size, std::vector<TileKind>(map_size));
    for (std::int32_t y = 0; y < map_size; ++y) {
        for (std::int32_t x = 0; x < map_size; ++x)
            rows[y][x] = tile_kind(x, y);
    }
    return rows;
}

// The offsets cover x 156 to 163 and y 242 to 245, the Path rectangle in tile_kind(); move both
// together. x is drawn before y, and swapping them would give other tiles for the same state.
std::pair<std::int32_t, std::int32_t> random_path_patch_tile(std::uint64_t& state) {
    // Powers of two never reject, so this is exactly two steps.
    const auto x = 156 + static_cast<std::int32_t>(rng::wyrand_bounded(state, 8));
    const auto y = 242 + static_cast<std::int32_t>(rng::wyrand_bounded(state, 4));
    return {x, y};
}

} // namespace shared::map
