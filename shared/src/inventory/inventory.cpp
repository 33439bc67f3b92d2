/*
 * Changes the slots of an inventory in place and builds the stacks that fill them. Creating,
 * adding and the space check look the item up in the catalogue and refuse unknown names. Counting,
 * removing and moving work from the stored stacks alone, so they also handle a name the catalogue
 * lacks. A stack that is used up is reset to an empty slot, and the number of slots stays as
 * create() set it.
 */
#include "inventory/inventory.hpp"

#include "items/catalogue.hpp"

#include <algorithm>

namespace shared::inventory {
namespace {

// Amounts come from the wire too, so differences are taken in 64 bits to avoid overflow.
using Wide = std::int64_t;

bool holds(const std::optional<ItemStack>& slot, std::string_view item) {
    return slot && slot->name == item;
}

} // namespace

// The catalogue supplies the stack size and the type text, so a stack keeps its own copies and
// later moves need no lookup. The amount is not checked here.
Result<ItemStack, InventoryError> ItemStack::create(std::string_view name, std::int32_t amount) {
    const items::ItemDef* def = items::item_by_name(name);
    if (!def) return fail(InventoryError{InventoryError::Kind::UnknownItem, std::string(name), 0});
    return ItemStack{std::string(name), amount, def->stack_size,
                     std::string(items::item_type_text(def->item_type))};
}

Inventory Inventory::create(std::uint64_t count, std::uint64_t row_length) {
    Inventory inv;
    inv.slots.resize(count);
    inv.row_length = row_length;
    return inv;
}

std::int32_t Inventory::count_item(std::string_view item) const {
    // Unsigned addition wraps by definition, where overflow of a signed sum would be undefined.
    std::uint32_t sum = 0; // wraps like a 32-bit sum
    for (const auto& slot : slots) {
        if (holds(slot, item)) sum += static_cast<std::uint32_t>(slot->amount);
    }
    return static_cast<std::int32_t>(sum);
}

// Adds up room in one pass, while add_item takes two; the total is the same because the order of
// filling does not change how much fits. With at least one slot, an amount of 0 or less is true
// after the first.
bool Inventory::has_space_for(std::string_view item, std::int32_t amount) const {
    const items::ItemDef* def = items::item_by_name(item);
    if (!def || slots.empty()) return false;
    const Wide size = def->stack_size;
    Wide left = amount;
    for (const auto& slot : slots) {
        if (!slot) {
            // A stack already at or over the size matches neither branch; subtracting its negative
            // room would raise `left`.
            left -= std::min(size, left);
        } else if (slot->name == item && slot->amount < size) {
            left -= std::min(size - slot->amount, left);
        }
        if (left <= 0) return true;
    }
    return false;
}

std::optional<InventoryError> Inventory::add_item(std::string_view item, std::int32_t amount) {
    if (amount <= 0) return std::nullopt;
    const items::ItemDef* def = items::item_by_name(item);
    if (!def) return InventoryError{InventoryError::Kind::UnknownItem, std::string(item), 0};
    const Wide size = def->stack_size;
    Wide left = amount;
    // Partial stacks come first so that empty slots are used only for the rest. With size 20, a
    // stack of 15 and one empty slot, adding 30 puts 5 on the stack and 20 in the slot, then
    // reports 5 as not fitting.
    for (auto& slot : slots) {
        if (!holds(slot, item) || slot->amount >= size) continue;
        const Wide n = std::min(size - slot->amount, left);
        slot->amount = static_cast<std::int32_t>(slot->amount + n);
        left -= n;
        if (left <= 0) return std::nullopt;
    }
    for (auto& slot : slots) {
        if (slot) continue;
        const Wide n = std::min(size, left);
        // value() has a value here because the same name was found in the catalogue above.
        slot = ItemStack::create(item, static_cast<std::int32_t>(n)).value();
        left -= n;
        if (left <= 0) return std::nullopt;
    }
    return InventoryError{InventoryError::Kind::NotEnoughSpace, std::string(item),
                          static_cast<std::int32_t>(left)};
}

bool Inventory::remove_item(std::string_view item, std::int32_t amount) {
    if (amount <= 0) return true;
    Wide left = amount;
    for (auto& slot : slots) {
        if (!holds(slot, item)) continue;
        // The test is strict so that a stack of exactly `left` units falls through and is reset,
        // not kept at 0.
        if (slot->amount > left) {
            slot->amount = static_cast<std::int32_t>(slot->amount - left);
            return true;
        }
        left -= slot->amount;
        slot.reset();
        if (left <= 0) return true;
    }
    return false;
}

std::int32_t Inventory::remove_from_slot(std::uint64_t index, std::int32_t amount) {
    if (index >= slots.size() || !slots[index]) return 0;
    ItemStack& stack = *slots[index];
    // Asking for 8 from a stack of 5 gives a rest of -3, so the slot is emptied and 5 is returned.
    const Wide rest = Wide{stack.amount} - amount;
    if (rest > 0) {
        stack.amount = static_cast<std::int32_t>(rest);
        return amount;
    }
    const std::int32_t taken = stack.amount;
    slots[index].reset();
    return taken;
}

void Inventory::move_between_slots(std::uint64_t from, std::uint64_t to, std::int32_t amount) {
    if (from == to || from >= slots.size() || to >= slots.size() || !slots[from]) return;
    auto& source = slots[from];
    auto& target = slots[to];
    const std::int32_t moving = std::min(source->amount, amount);
    if (moving <= 0) return;
    if (!target) {
        // The new stack takes over size and type from the source, which keeps its remainder after
        // a split.
        target = ItemStack{source->name, moving, source->stack_size, source->type};
        source->amount -= moving;
        if (source->amount <= 0) source.reset();
        return;
    }
    if (target->name == source->name) {
        // Room can be negative for an overfull target, and then nothing moves. With size 20,
        // moving 10 onto 15 moves 5 and leaves the other 5 at the source.
        const Wide room = Wide{source->stack_size} - target->amount;
        if (room <= 0) return;
        const auto n = static_cast<std::int32_t>(std::min<Wide>(room, moving));
        target->amount += n;
        source->amount -= n;
        if (source->amount <= 0) source.reset();
        return;
    }
    // A slot holds one item only, so asking for part of a stack against a different item changes
    // nothing.
    if (amount >= source->amount) std::swap(source, target);
}

} // namespace shared::inventory
