/*
 * Joins strings without touching the disk: "sword" gives "textures/items/sword.png".
 */
#include "theme/item_icon.hpp"

namespace client::theme {

std::string item_icon_path(std::string_view icon_name) {
    std::string path = "textures/items/";
    path += icon_name;
    path += ".png";
    return path;
}

} // namespace client::theme
