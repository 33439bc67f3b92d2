#pragma once
// Where an item's icon lives under the asset root.

#include <string>
#include <string_view>

namespace client::theme {

// "textures/items/" + the icon name, unchanged, + ".png".
std::string item_icon_path(std::string_view icon_name);

} // namespace client::theme
