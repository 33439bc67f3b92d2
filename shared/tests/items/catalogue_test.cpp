/*
 * Pins the item catalogue and the vendor's sort keys to exact values. Lookup by name must lead to
 * the same entries that the catalogue lists in order, and that order also gives each item its kind
 * number. Inserting or reordering items therefore breaks these tests on purpose, while the vendor
 * order is a separate numbering that does not follow the catalogue.
 */
#include "items/catalogue.hpp"
#include "items/vendor_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shared::items {
namespace {

TEST(Catalogue, LookupIsExactAndCaseSensitive) {
    ASSERT_NE(item_by_name("GoldCoin"), nullptr);
    EXPECT_EQ(item_by_name("GoldCoin")->stack_size, 100);
    EXPECT_EQ(item_by_name("goldcoin"), nullptr);
    EXPECT_EQ(item_by_name("Gold Coin"), nullptr);
    // Names are not trimmed, so a trailing space is enough to miss.
    EXPECT_EQ(item_by_name("Bread "), nullptr);
    EXPECT_EQ(item_by_name(""), nullptr);
}

TEST(Catalogue, EntriesMatchTheTable) {
    const auto all = catalogue();
    // The size is asserted first because the loop uses the same index for the expected names.
    ASSERT_EQ(all.size(), 9u);
    const char* names[] = {"Bread",
                           "GoldCoin",
                           "Sword_Wood_01",
                           "Helmet_Copper_01",
                           "Chest_Copper_01",
                           "Legs_Copper_01",
                           "Boots_Copper_01",
                           "Gloves_Copper_01",
                           "Bracers_Copper_01"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(all[i].name, names[i]);
        EXPECT_EQ(all[i].icon, all[i].name);
        // The kind is the entry's position in the table, so moving an entry changes its number.
        EXPECT_EQ(all[i].kind, i);
        EXPECT_EQ(all[i].tooltip.front(), all[i].display_name);
        EXPECT_EQ(all[i].stackable, all[i].stack_size > 1);
        // Comparing addresses shows that lookup points into the table itself and does not hand out
        // a copy.
        EXPECT_EQ(item_by_name(names[i]), &all[i]);
    }
    const ItemDef& bread = all[0];
    EXPECT_EQ(bread.buff, "food_buff");
    EXPECT_EQ(bread.item_type, ItemType::Food);
    EXPECT_EQ(bread.tooltip.back(), "Restores 2 HP/s for 60s. Buff stops on combat.");
    const ItemDef& sword = all[2];
    EXPECT_EQ(sword.display_name, "Wooden Sword");
    EXPECT_EQ(sword.slot, "MainHand");
    EXPECT_EQ(sword.damage, 2);
    EXPECT_EQ(sword.bonus_dice, 1);
    // Both sides become vectors of string_view so that they compare by text. The slot line reads
    // Main Hand with a space, unlike the key MainHand.
    EXPECT_EQ(std::vector<std::string_view>(sword.tooltip.begin(), sword.tooltip.end()),
              (std::vector<std::string_view>{"Wooden Sword", "Type : Equipment", "Slot : Main Hand",
                                             "Damage : 2", "Bonus : +1d4"}));
    const ItemDef& bracers = all[8];
    EXPECT_EQ(bracers.display_name, "Copper Bracers");
    EXPECT_EQ(bracers.slot, "Wrists");
    EXPECT_EQ(bracers.armor, 1);
    EXPECT_EQ(bracers.tooltip[2], "Slot : Wrists");
    EXPECT_EQ(item_type_text(ItemType::Currency), "Currency");
}

TEST(VendorOrder, KeysPerItem) {
    // Bracers come before gloves here although the catalogue lists them the other way round. Names
    // without a key, the empty one included, get 999 and so sort after every listed item.
    const std::pair<const char*, int> cases[] = {
        {"Bread", 1},
        {"GoldCoin", 2},
        {"Sword_Wood_01", 10},
        {"Helmet_Copper_01", 12},
        {"Chest_Copper_01", 14},
        {"Legs_Copper_01", 15},
        {"Boots_Copper_01", 16},
        {"Bracers_Copper_01", 17},
        {"Gloves_Copper_01", 18},
        {"Gold Coin", 999},
        {"", 999},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(vendor_sort_order(name), key) << name;
}

} // namespace
} // namespace shared::items
