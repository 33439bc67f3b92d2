#pragma once
// InventoryError: why ItemStack::create or Inventory::add_item failed.
#include <cstdint>
#include <string>

namespace shared::inventory {

struct InventoryError {
    enum class Kind : std::uint8_t {
        UnknownItem,    // the name is not in the catalogue
        NotEnoughSpace, // the inventory ran out of room part-way; `amount` did not fit
    };
    Kind kind = Kind::UnknownItem;
    std::string item;
    std::int32_t amount = 0; // NotEnoughSpace only

    bool operator==(const InventoryError&) const = default;
};

} // namespace shared::inventory
