#pragma once
// Equipment rules: where an item may go, and the character values the equipped items give.
//
// Pure functions over the catalogue and the equipment map passed in. Keys and names compare
// byte for byte; an item name missing from the catalogue counts for nothing. Sums are 32-bit
// signed and wrap like the server's.
#include "equipment/equip_slot.hpp"
#include "equipment/equipment_map.hpp"
#include "equipment/stats.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace shared::equipment {

// Base damage and bonus dice of an attack.
struct AttackStats {
    std::int32_t base_damage = 0;
    std::int32_t bonus_dice = 0;

    bool operator==(const AttackStats&) const = default;
};

// The slots an item may go into: none unless it is catalogued equipment with a slot key;
// "Finger" gives Finger1 then Finger2.
std::optional<std::vector<EquipSlot>> valid_equipment_slots(std::string_view item);

// Whether `item` may go into `slot`.
bool can_equip_in_slot(std::string_view item, EquipSlot slot);

// A free slot for `item`: the preferred one when valid and free, else the first free valid one.
std::optional<EquipSlot> empty_equipment_slot(const EquipmentMap& equipment, std::string_view item,
                                              std::optional<EquipSlot> preferred);

// (strength + main-hand damage, main-hand bonus dice + strength / 5); only "MainHand" counts.
AttackStats attack_stats(std::int32_t strength, const EquipmentMap& equipment);

// Sum of the armor of every equipped item, whatever its key.
std::int32_t total_armor(const EquipmentMap& equipment);

// Sum of the maximum-health bonus of every equipped item.
std::int32_t max_health_bonus(const EquipmentMap& equipment);

// vitality * 10 + max_health_bonus(equipment).
std::int32_t max_health(std::int32_t vitality, const EquipmentMap& equipment);

// All six derived values.
Stats stats_for(std::int32_t strength, std::int32_t vitality, const EquipmentMap& equipment);

// Icon of the main-hand item, "Fist01" when there is none or it is not catalogued.
std::string_view main_hand_weapon_image(const EquipmentMap& equipment);

} // namespace shared::equipment
