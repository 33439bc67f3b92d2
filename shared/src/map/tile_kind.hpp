#pragma once
// TileKind: what covers one map tile. The value indexes the world's terrain materials, so the
// order is fixed.
#include <cstdint>

namespace shared::map {

enum class TileKind : std::uint8_t {
    Water = 0,
    Grass = 1,
    Path = 2,
    Desert = 3,
    Beach = 4,
    Wood = 5, // bridges
};

} // namespace shared::map
