// assetgen textures: seamless terrain and water tiles, painted from tileable noise.
//
// Every texture repeats on all four edges and reads the same under quarter turns (no strong
// direction), because terrain tiles show the whole texture turned by a quarter turn chosen
// per tile. The wood planks are the exception: bridges map them along their length.
#pragma once

#include "painter.hpp"

#include <string>
#include <vector>

namespace assetgen {

// Names of the terrain and water textures ("water", "beach", "grass", "path", "desert", "wood").
std::vector<std::string> terrain_texture_names();

// Paints the named terrain texture (128 x 128); an empty image for an unknown name.
Image paint_terrain(const std::string& name);

} // namespace assetgen
