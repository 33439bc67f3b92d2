/*
 * Defines the item table as compile-time constants and looks entries up in it. Each entry points
 * at its name, texts and tooltip lines instead of owning them, and all of that storage lasts for
 * the whole run. Pointers and spans handed out here therefore stay valid until the program ends.
 */
#include "items/catalogue.hpp"

#include <array>

namespace shared::items {
namespace {

using namespace std::string_view_literals;

// The tooltip arrays stand at namespace scope because ItemDef keeps only a span over them. Their
// texts repeat numbers from the table: the sword's "Damage : 2" and "+1d4" match its damage 2 and
// bonus_dice 1, so change both together.
constexpr std::array bread_tip{"Bread"sv, "Type : Food"sv,
                               "Restores 2 HP/s for 60s. Buff stops on combat."sv};
constexpr std::array coin_tip{"GoldCoin"sv, "Type : Currency"sv, "Shiny!"sv};
constexpr std::array sword_tip{"Wooden Sword"sv, "Type : Equipment"sv, "Slot : Main Hand"sv,
                               "Damage : 2"sv, "Bonus : +1d4"sv};
constexpr std::array helmet_tip{"Copper Helmet"sv, "Type : Equipment"sv, "Slot : Head"sv,
                                "Armor : 1"sv};
constexpr std::array chest_tip{"Copper Chest"sv, "Type : Equipment"sv, "Slot : Chest"sv,
                               "Armor : 1"sv};
constexpr std::array legs_tip{"Copper Legs"sv, "Type : Equipment"sv, "Slot : Legs"sv,
                              "Armor : 1"sv};
constexpr std::array boots_tip{"Copper Boots"sv, "Type : Equipment"sv, "Slot : Feet"sv,
                               "Armor : 1"sv};
constexpr std::array gloves_tip{"Copper Gloves"sv, "Type : Equipment"sv, "Slot : Hands"sv,
                                "Armor : 1"sv};
constexpr std::array bracers_tip{"Copper Bracers"sv, "Type : Equipment"sv, "Slot : Wrists"sv,
                                 "Armor : 1"sv};

// An equipment piece: one per slot, stack size 1, with the given armour.
constexpr ItemDef armour(std::uint8_t kind, std::string_view name, std::string_view display,
                         std::string_view slot, std::span<const std::string_view> tip) {
    // The values are positional: after the tooltip come stack size 1, damage 0, bonus dice 0,
    // armour 1 and maximum health 0. The name is passed twice because it is also the icon.
    return ItemDef{name, display, name, slot, std::nullopt,        tip,  1, 0,
                   0,    1,       0,    kind, ItemType::Equipment, false};
}

// The row order must agree with the `kind` numbers and with ItemKind, 0 for Bread up to 8 for the
// bracers.
constexpr std::array<ItemDef, 9> items{{
    {"Bread", "Bread", "Bread", std::nullopt, "food_buff", bread_tip, 20, 0, 0, 0, 0, 0,
     ItemType::Food, true},
    {"GoldCoin", "GoldCoin", "GoldCoin", std::nullopt, std::nullopt, coin_tip, 100, 0, 0, 0, 0, 1,
     ItemType::Currency, true},
    {"Sword_Wood_01", "Wooden Sword", "Sword_Wood_01", "MainHand", std::nullopt, sword_tip, 1, 2, 1,
     0, 0, 2, ItemType::Equipment, false},
    armour(3, "Helmet_Copper_01", "Copper Helmet", "Head", helmet_tip),
    armour(4, "Chest_Copper_01", "Copper Chest", "Chest", chest_tip),
    armour(5, "Legs_Copper_01", "Copper Legs", "Legs", legs_tip),
    armour(6, "Boots_Copper_01", "Copper Boots", "Feet", boots_tip),
    armour(7, "Gloves_Copper_01", "Copper Gloves", "Hands", gloves_tip),
    armour(8, "Bracers_Copper_01", "Copper Bracers", "Wrists", bracers_tip),
}};

} // namespace

std::span<const ItemDef> catalogue() {
    return items;
}

const ItemDef* item_by_name(std::string_view name) {
    // A linear search is enough for nine rows. The caller must check for null, which means an
    // unknown name.
    for (const ItemDef& def : items) {
        if (def.name == name) return &def;
    }
    return nullptr;
}

} // namespace shared::items
