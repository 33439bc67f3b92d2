/*
 * Pins the icon path to the raw item name: spaces stay, and an empty name still yields a path.
 */
#include "theme/item_icon.hpp"

#include <gtest/gtest.h>

namespace client::theme {
namespace {

TEST(ItemIcon, InsertsTheNameUnchanged) {
    EXPECT_EQ(item_icon_path("Iron Sword"), "textures/items/Iron Sword.png");
    EXPECT_EQ(item_icon_path(""), "textures/items/.png");
}

} // namespace
} // namespace client::theme
