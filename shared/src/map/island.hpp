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

// Terrain height at world ground point (x, z), bilinear over the tile's corners.
float ground_height(float x, float z);

// The whole map: 320 rows (index y), each of 320 tiles (index x).
std::vector<std::vector<TileKind>> generate_island();

// A uniform tile of the path patch; advances the caller's wyrand state by two steps.
std::pair<std::int32_t, std::int32_t> random_path_patch_tile(std::uint64_t& state);

} // namespace shared::map
