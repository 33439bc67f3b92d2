#pragma once
// The island map: 320 x 320 tiles whose kinds and heights follow in closed form from the tile
// coordinates. Nothing is stored or cached; every call gives the same answer everywhere.
//
// Tile (x, y) covers the world ground square (x, y)..(x + 1, y + 1): the map's y is the world's
// z, one tile per world unit, water surface at height 0. Tiles outside 0..319 are water.
// The terrain builder reads vertex_height for every mesh corner; entities and props stand at
// ground_height.
#include "map/tile_kind.hpp"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace shared::map {

// Tiles along each side of the map.
inline constexpr std::int32_t map_size = 320;

// What covers tile (x, y).
TileKind tile_kind(std::int32_t x, std::int32_t y);

// Height of tile (x, y): 0.5 dry land, 0.2 bridge, -0.25 water beside a bridge, else a water
// depth step of -0.2 to -0.8.
float tile_height(std::int32_t x, std::int32_t y);

// Height of grid corner (vx, vy) from the four tiles around it.
float vertex_height(std::int32_t vx, std::int32_t vy);

// The same rules for callers that already know what they need (builders that go over a whole
// area read each tile once): tile_height of a tile of kind `kind` (which must be
// tile_kind(x, y)), and vertex_height of a corner from the kinds and heights of the four tiles
// around it, in the order (vx - 1, vy - 1), (vx, vy - 1), (vx - 1, vy), (vx, vy) (the heights of
// wood tiles are not read).
float tile_height_of(TileKind kind, std::int32_t x, std::int32_t y);
float vertex_height_of(const TileKind (&kinds)[4], const float (&heights)[4]);

// Terrain height at world ground point (x, z), bilinear over the tile's corners.
float ground_height(float x, float z);

// ground_height with the corner heights taken from `corner(vx, vy)`, which must answer as
// vertex_height does: lets a caller that keeps corner heights at hand skip working them out.
template <class Corner>
float ground_height_from(float x, float z, Corner&& corner);

// The whole map: 320 rows (index y), each of 320 tiles (index x).
std::vector<std::vector<TileKind>> generate_island();

// A uniform tile of the path patch; advances the caller's wyrand state by two steps.
std::pair<std::int32_t, std::int32_t> random_path_patch_tile(std::uint64_t& state);

namespace detail {

// floor(v) as a saturating 32-bit integer; NaN gives 0.
std::int32_t floor_to_int(float v);

} // namespace detail

template <class Corner>
float ground_height_from(float x, float z, Corner&& corner) {
    const std::int32_t ix = detail::floor_to_int(x);
    const std::int32_t iz = detail::floor_to_int(z);
    const float tx = x - static_cast<float>(ix);
    const float tz = z - static_cast<float>(iz);
    // Corner indices past INT32_MAX saturate; out there everything is open sea anyway.
    const std::int32_t ix1 = ix == std::numeric_limits<std::int32_t>::max() ? ix : ix + 1;
    const std::int32_t iz1 = iz == std::numeric_limits<std::int32_t>::max() ? iz : iz + 1;
    const float h00 = corner(ix, iz);
    const float h10 = corner(ix1, iz);
    const float h01 = corner(ix, iz1);
    const float h11 = corner(ix1, iz1);
    return h00 * (1 - tx) * (1 - tz) + h10 * tx * (1 - tz) + h01 * (1 - tx) * tz + h11 * tx * tz;
}

} // namespace shared::map
