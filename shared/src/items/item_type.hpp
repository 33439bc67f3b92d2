#pragma once
// ItemType: the three kinds of item, and their text form as stored in ItemStack::type.
#include <cstdint>
#include <string_view>

namespace shared::items {

enum class ItemType : std::uint8_t {
    Food = 0,
    Currency = 1,
    Equipment = 2,
};

// "Food", "Currency" or "Equipment".
constexpr std::string_view item_type_text(ItemType type) {
    switch (type) {
    case ItemType::Food:
        return "Food";
    case ItemType::Currency:
        return "Currency";
    case ItemType::Equipment:
        return "Equipment";
    }
    return "Food";
}

} // namespace shared::items
