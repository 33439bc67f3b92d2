#pragma once
// Inventory: a row of numbered slots, each empty or holding one stack, and the operations the
// server changes it with.
//
// Slots are visited in index order, slot 0 first; names compare byte for byte. Every stack an
// operation touches keeps an amount of 1 or more: one that would fall to 0 is removed. Fullness
// is measured against the catalogue's stack size for adding, against the stored stack_size for
// moving. No operation adds or removes slots, reads row_length or fails on a bad index.
// `Inventory::new` is spelled Inventory::create (`new` is a C++ keyword).
#include "inventory/inventory_error.hpp"
#include "inventory/item_stack.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace shared::inventory {

struct Inventory {
    std::vector<std::optional<ItemStack>> slots; // slot 0 first; empty slots hold nothing
    std::uint64_t row_length = 0;                // slots per row of a grid

    // `count` empty slots with the given row length.
    static Inventory create(std::uint64_t count, std::uint64_t row_length);

    // Total amount of `item` over all slots.
    std::int32_t count_item(std::string_view item) const;

    // Whether `amount` of a catalogued item would fit; false for any amount without slots.
    bool has_space_for(std::string_view item, std::int32_t amount) const;

    // Tops up existing stacks, then fills empty slots. On NotEnoughSpace what fitted stays.
    // Returns no value on success.
    std::optional<InventoryError> add_item(std::string_view item, std::int32_t amount);

    // Takes `amount` from the stacks of `item`; false (with what was found removed) on shortfall.
    bool remove_item(std::string_view item, std::int32_t amount);

    // Takes up to `amount` from one slot; returns the amount taken (0 for a bad or empty slot).
    std::int32_t remove_from_slot(std::uint64_t index, std::int32_t amount);

    // Moves up to `amount` from one slot to another: fills an empty slot, merges into the same
    // item, or swaps with another item when the whole stack (or more) is asked for.
    void move_between_slots(std::uint64_t from, std::uint64_t to, std::int32_t amount);

    bool operator==(const Inventory&) const = default;
};

} // namespace shared::inventory
