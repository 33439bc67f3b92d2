/*
 * Builds a new character's data and derives combat stats and level costs from it; nothing is
 * cached, so stats follow the equipment map at each call.
 */
#include "devserver/character.hpp"

#include "equipment/rules.hpp"

#include <algorithm>

namespace devserver {

CharacterData starting_character() {
    CharacterData c;
    c.inventory = shared::inventory::Inventory::create(inventory_slots, inventory_row);
    // The sword below goes into a slot, not the equipment map, so stats_of does not count it.
    c.inventory.slots[0] = shared::inventory::ItemStack::create("Bread", 5).value();
    c.inventory.slots[1] = shared::inventory::ItemStack::create("GoldCoin", 50).value();
    c.inventory.slots[2] = shared::inventory::ItemStack::create("Sword_Wood_01", 1).value();
    c.equipment["Head"] = "Helmet_Copper_01";
    return c;
}

shared::equipment::Stats stats_of(const CharacterData& c) {
    return shared::equipment::stats_for(c.strength, c.vitality, c.equipment);
}

std::int32_t xp_to_next(std::uint32_t level) {
    // Levels stay far below the point where the product leaves 32 bits; clamp all the same.
    const std::int64_t l = std::min<std::int64_t>(level, 1000);
    // Level 3 needs 50 * 3 * 4 = 600; from level 1000 on the result stays at 50,050,000, which
    // fits 32 bits.
    return static_cast<std::int32_t>(50 * l * (l + 1));
}

} // namespace devserver
