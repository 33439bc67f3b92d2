#pragma once
// A character's lasting data: level, experience, base values, inventory and equipment, kept by
// the account store while the character is out of the world and by the world while it plays.
//
// What: the starting kit of a new character, the stats its equipment gives, the experience a
// level needs. Not: where the character stands or what it fights (living_world.hpp).

#include "equipment/equipment_map.hpp"
#include "equipment/stats.hpp"
#include "inventory/inventory.hpp"

#include <cstdint>

namespace devserver {

// Inventory size of every character: three rows of five, as the inventory window shows.
inline constexpr std::uint64_t inventory_slots = 15;
inline constexpr std::uint64_t inventory_row = 5;

struct CharacterData {
    std::uint32_t level = 1;
    std::int32_t xp = 0; // progress within the current level
    std::int32_t strength = 10;
    std::int32_t vitality = 10;
    shared::inventory::Inventory inventory;
    shared::equipment::EquipmentMap equipment;

    bool operator==(const CharacterData&) const = default;
};

// A new character: Bread 5 in slot 0, GoldCoin 50 in slot 1, a wooden sword in slot 2, and a
// copper helmet worn on the head.
CharacterData starting_character();

// Strength, vitality and what the equipped items add.
shared::equipment::Stats stats_of(const CharacterData& c);

// Experience that completes `level`: 50 L (L + 1), the need the own plate's bar is drawn against.
std::int32_t xp_to_next(std::uint32_t level);

} // namespace devserver
