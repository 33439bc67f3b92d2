// assetgen icons: the two HUD button icons and one icon per catalogue item, 64 x 64 RGBA.
//
// Icons are bold silhouettes with a dark outline and top-left lighting so they read at 24 to
// 40 pixels on the HUD's dark slots; the background stays transparent.
#pragma once

#include "painter.hpp"

#include <string>
#include <vector>

namespace assetgen {

// Names of the HUD icons under textures/gui ("BackPack", "Chest").
std::vector<std::string> gui_icon_names();
// Icon names of the item catalogue, in catalogue order.
std::vector<std::string> item_icon_names();
// Paints the named icon (HUD or item); an empty image for an unknown name.
Image paint_icon(const std::string& name);

} // namespace assetgen
