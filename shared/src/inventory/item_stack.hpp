#pragma once
// ItemStack: one stack of one item, as inventories hold it and PlayerData carries it.
// `ItemStack::new` is spelled ItemStack::create (`new` is a C++ keyword).
#include "inventory/inventory_error.hpp"
#include "util/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace shared::inventory {

struct ItemStack {
    std::string name;            // catalogue name
    std::int32_t amount = 0;     // units in the stack
    std::int32_t stack_size = 0; // catalogue stack size, copied when the stack is built
    std::string type;            // "Food", "Currency" or "Equipment"

    // A stack of a catalogued item; the amount is taken as given, even above the stack size.
    static Result<ItemStack, InventoryError> create(std::string_view name, std::int32_t amount);

    bool operator==(const ItemStack&) const = default;
};

} // namespace shared::inventory
