/*
 * Applies one item request at a time to a character so that it either takes full effect or changes
 * nothing. Checks come first, and where a later step can still fail, the work is done on a copy of
 * the inventory that replaces the real one only at the end. Equipment maps a slot key to one item
 * name, and a missing entry means an empty slot, so each exchange with the inventory is of one
 * unit. Nothing is kept between calls; the returned outcome tells the caller what happened.
 */
#include "devserver/item_rules.hpp"

#include "equipment/equip_slot.hpp"
#include "equipment/rules.hpp"
#include "items/catalogue.hpp"
#include "ui/hud/slots.hpp"

#include <algorithm>
#include <limits>

namespace devserver {

namespace {

using shared::equipment::EquipSlot;
using shared::inventory::Inventory;

// The name players know an item by: its display name, or the raw name when it is unknown.
std::string shown(std::string_view item) {
    const auto* def = shared::items::item_by_name(item);
    return std::string(def ? def->display_name : item);
}

// The slot's label as the player window writes it ("Main Hand").
std::string label(EquipSlot slot) {
    return std::string(client::ui::hud::slots::equip_slot_label(static_cast<std::uint8_t>(slot)));
}

const std::string no_slot = "No such inventory slot";
const std::string empty_slot = "That slot is empty";
const std::string unknown_slot = "Unknown equipment slot";
const std::string no_room = "No room in the inventory";

// The refusal for an inventory slot that cannot be taken from, or none.
std::optional<std::string> check_slot(const Inventory& inv, std::uint64_t slot) {
    // The range test must come first, since the next line indexes the slots.
    if (slot >= inv.slots.size()) return no_slot;
    if (!inv.slots[slot]) return empty_slot;
    return std::nullopt;
}

std::string does_not_fit(std::string_view item, EquipSlot slot) {
    return shown(item) + " does not fit " + label(slot);
}

} // namespace

ItemOutcome inventory_move(CharacterData& c, std::uint64_t from, std::uint64_t to,
                           std::int32_t amount) {
    // The target needs only to exist and may be empty; the source must also hold something.
    if (to >= c.inventory.slots.size()) return ItemOutcome::refused(no_slot);
    if (auto why = check_slot(c.inventory, from)) return ItemOutcome::refused(*why);
    // Whether anything moves is decided inside the inventory, so the outcome is read off by
    // comparing with a copy: equal contents mean Unchanged.
    const Inventory before = c.inventory;
    c.inventory.move_between_slots(from, to, amount);
    return c.inventory == before ? ItemOutcome::unchanged() : ItemOutcome::applied();
}

ItemOutcome equip_item(CharacterData& c, std::uint64_t slot, std::string_view key) {
    if (auto why = check_slot(c.inventory, slot)) return ItemOutcome::refused(*why);
    // Copied, because the inventory it comes from is replaced before the name is written to the
    // equipment.
    const std::string item = c.inventory.slots[slot]->name;
    const auto valid = shared::equipment::valid_equipment_slots(item);
    if (!valid || valid->empty()) return ItemOutcome::refused(shown(item) + " cannot be equipped");

    EquipSlot target = valid->front();
    if (key.empty()) {
        target = shared::equipment::empty_equipment_slot(c.equipment, item, std::nullopt)
                     .value_or(valid->front());
    } else {
        const auto named = shared::equipment::equip_slot_from_key(key);
        if (!named) return ItemOutcome::refused(unknown_slot);
        if (!shared::equipment::can_equip_in_slot(item, *named))
            return ItemOutcome::refused(does_not_fit(item, *named));
        target = *named;
    }

    // Made from the slot that was chosen, so it is also right when the request's key was empty.
    const std::string target_key(shared::equipment::equip_slot_key(target));
    Inventory inv = c.inventory;
    // Taking the unit out first may free its slot for the worn item. A stack of 1 leaves the slot
    // empty and the worn item goes there; a stack of 3 leaves 2, so the worn item needs room
    // elsewhere.
    inv.remove_from_slot(slot, 1);
    if (const auto old = c.equipment.find(target_key); old != c.equipment.end()) {
        // The worn item takes the place of the one put on, or the first room there is.
        if (!inv.slots[slot]) {
            auto stack = shared::inventory::ItemStack::create(old->second, 1);
            if (!stack.ok()) return ItemOutcome::refused(no_room);
            inv.slots[slot] = stack.value();
        } else if (inv.add_item(old->second, 1)) {
            return ItemOutcome::refused(no_room);
        }
    }
    c.inventory = std::move(inv);
    c.equipment[target_key] = item;
    return ItemOutcome::applied();
}

ItemOutcome unequip_item(CharacterData& c, std::string_view key) {
    const auto slot = shared::equipment::equip_slot_from_key(key);
    if (!slot) return ItemOutcome::refused(unknown_slot);
    const auto worn = c.equipment.find(std::string(key));
    if (worn == c.equipment.end())
        return ItemOutcome::refused("Nothing is equipped in " + label(*slot));
    Inventory inv = c.inventory;
    if (inv.add_item(worn->second, 1)) return ItemOutcome::refused(no_room);
    c.inventory = std::move(inv);
    // The entry goes last, after its item has found room, so a full inventory leaves the item
    // worn.
    c.equipment.erase(worn);
    return ItemOutcome::applied();
}

ItemOutcome move_equipment(CharacterData& c, std::string_view from, std::string_view to) {
    const auto from_slot = shared::equipment::equip_slot_from_key(from);
    const auto to_slot = shared::equipment::equip_slot_from_key(to);
    if (!from_slot || !to_slot) return ItemOutcome::refused(unknown_slot);
    const auto moving = c.equipment.find(std::string(from));
    if (moving == c.equipment.end())
        return ItemOutcome::refused("Nothing is equipped in " + label(*from_slot));
    // Without this test a move onto the same slot would report Applied though nothing changed. It
    // follows the lookup, so an empty slot is still refused.
    if (*from_slot == *to_slot) return ItemOutcome::unchanged();
    // Copied, because the entry is overwritten or erased before the name is written to its new
    // slot.
    const std::string item = moving->second;
    if (!shared::equipment::can_equip_in_slot(item, *to_slot))
        return ItemOutcome::refused(does_not_fit(item, *to_slot));
    const auto other = c.equipment.find(std::string(to));
    if (other != c.equipment.end()) {
        // In a swap both items must fit their new slots, and both are checked before either is
        // moved.
        if (!shared::equipment::can_equip_in_slot(other->second, *from_slot))
            return ItemOutcome::refused(does_not_fit(other->second, *from_slot));
        moving->second = other->second;
    } else {
        c.equipment.erase(moving);
    }
    c.equipment[std::string(to)] = item;
    return ItemOutcome::applied();
}

ItemOutcome use_item(CharacterData& c, std::uint64_t slot) {
    if (auto why = check_slot(c.inventory, slot)) return ItemOutcome::refused(*why);
    const std::string item = c.inventory.slots[slot]->name;
    const auto* def = shared::items::item_by_name(item);
    if (!def || !def->buff) return ItemOutcome::refused(shown(item) + " cannot be used");
    // Used up only after a buff has been found, so a refused item stays in the inventory.
    c.inventory.remove_from_slot(slot, 1);
    ItemOutcome out = ItemOutcome::applied();
    out.buff = *def->buff;
    return out;
}

ItemOutcome buy_item(CharacterData& c, const shared::proto::NpcSnapshot& vendor,
                     std::string_view item, std::int32_t amount) {
    if (amount < 1 || amount > max_buy_amount) {
        return ItemOutcome::refused("Buy between 1 and " + std::to_string(max_buy_amount) +
                                    " at a time");
    }
    const auto offer = std::find_if(vendor.stock.begin(), vendor.stock.end(),
                                    [&](const auto& s) { return s.item_name == item; });
    if (offer == vendor.stock.end())
        return ItemOutcome::refused(vendor.name + " does not sell that");
    // Multiplied in 64 bits: 100 units at 50,000,000 make 5,000,000,000, above the 32-bit limit of
    // 2,147,483,647. The check below refuses such a price as too dear, so the cast after it loses
    // nothing.
    const std::int64_t price = std::int64_t{offer->cost_amount} * amount;
    const std::string not_enough = "Not enough " + offer->cost_item;
    if (price > std::numeric_limits<std::int32_t>::max()) return ItemOutcome::refused(not_enough);
    // A negative stock price counts as 0, so no negative amount is ever taken from the inventory.
    const auto total = static_cast<std::int32_t>(std::max<std::int64_t>(price, 0));
    if (c.inventory.count_item(offer->cost_item) < total) return ItemOutcome::refused(not_enough);
    Inventory inv = c.inventory;
    // Paid before the goods are added, so a slot emptied by the last coins can hold them. If they
    // still do not fit, the copy is dropped and the coins with it stay unspent.
    inv.remove_item(offer->cost_item, total);
    if (inv.add_item(item, amount)) return ItemOutcome::refused(no_room);
    c.inventory = std::move(inv);
    return ItemOutcome::applied();
}

} // namespace devserver
