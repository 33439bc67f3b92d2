#pragma once
// The item catalogue: the nine items the game knows, as constants that live for the whole run.
//
// Look an item up by its exact name with item_by_name(); entries are handed out by reference and
// never copied or freed. Names compare byte for byte and case-sensitively ("GoldCoin", not
// "Gold Coin"). The rules that use the catalogue live in equipment/ and inventory/.
#include "items/item_type.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace shared::items {

// One variant per catalogue entry, in catalogue order; decodable, read by no operation.
enum class ItemKind : std::uint8_t {
    Bread = 0,
    GoldCoin = 1,
    SwordWood01 = 2,
    HelmetCopper01 = 3,
    ChestCopper01 = 4,
    LegsCopper01 = 5,
    BootsCopper01 = 6,
    GlovesCopper01 = 7,
    BracersCopper01 = 8,
};

// One catalogue entry.
struct ItemDef {
    std::string_view name;                // key used by stacks, equipment, stock and messages
    std::string_view display_name;        // shown to players
    std::string_view icon;                // icon image name (equal to name)
    std::optional<std::string_view> slot; // equipment slot key, or "Finger" for both ring slots
    std::optional<std::string_view> buff; // buff started by using the item
    std::span<const std::string_view> tooltip; // first line is the display name
    std::int32_t stack_size = 0;               // most one inventory slot holds
    std::int32_t damage = 0;                   // weapon damage
    std::int32_t bonus_dice = 0;               // extra four-sided dice
    std::int32_t armor = 0;
    std::int32_t max_health = 0;
    std::uint8_t kind = 0; // position in the catalogue
    ItemType item_type = ItemType::Food;
    bool stackable = false;
};

// The whole catalogue, in catalogue order.
std::span<const ItemDef> catalogue();

// The entry whose name equals `name` exactly, or none.
const ItemDef* item_by_name(std::string_view name);

} // namespace shared::items
