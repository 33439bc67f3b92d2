/*
 * Works out which slots an item fits and what a character's equipment adds to its stats. Item
 * names are looked up in the catalogue, and a name it does not know adds nothing. The functions
 * read the map without changing it, and stats_for() joins the attack, armor and health results
 * into one record.
 */
#include "equipment/rules.hpp"

#include "items/catalogue.hpp"

#include <algorithm>

namespace shared::equipment {
namespace {

// 32-bit sums wrap instead of overflowing.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    // Signed overflow would be undefined, while unsigned sums wrap: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Null both for an empty main hand and for a name the catalogue lacks, so callers treat the two
// alike.
const items::ItemDef* main_hand(const EquipmentMap& equipment) {
    auto it = equipment.find("MainHand");
    return it == equipment.end() ? nullptr : items::item_by_name(it->second);
}

} // namespace

// A returned list has at least one slot; an item that fits nowhere gives none instead of an empty
// list.
std::optional<std::vector<EquipSlot>> valid_equipment_slots(std::string_view item) {
    const items::ItemDef* def = items::item_by_name(item);
    if (!def || def->item_type != items::ItemType::Equipment || !def->slot) return std::nullopt;
    // Must come before the key lookup, which does not know "Finger". Finger1 is listed first, so
    // it is filled first.
    if (*def->slot == "Finger") return std::vector{EquipSlot::Finger1, EquipSlot::Finger2};
    if (auto slot = equip_slot_from_key(*def->slot)) return std::vector{*slot};
    return std::nullopt;
}

bool can_equip_in_slot(std::string_view item, EquipSlot slot) {
    auto slots = valid_equipment_slots(item);
    return slots && std::find(slots->begin(), slots->end(), slot) != slots->end();
}

std::optional<EquipSlot> empty_equipment_slot(const EquipmentMap& equipment, std::string_view item,
                                              std::optional<EquipSlot> preferred) {
    auto slots = valid_equipment_slots(item);
    if (!slots) return std::nullopt;
    // A slot is taken as soon as its key is present, whatever name is stored there.
    auto is_free = [&](EquipSlot s) {
        return equipment.find(std::string(equip_slot_key(s))) == equipment.end();
    };
    // An unsuitable or taken preference is not an error: a ring meant for an occupied Finger2 goes
    // to Finger1 if that is free.
    if (preferred && std::find(slots->begin(), slots->end(), *preferred) != slots->end() &&
        is_free(*preferred)) {
        return preferred;
    }
    for (EquipSlot s : *slots) {
        if (is_free(s)) return s;
    }
    return std::nullopt;
}

// Strength 14 with a weapon of damage 6 and 1 bonus die gives 20 and 1 + 14 / 5 = 3; unarmed it
// gives 14 and 2.
AttackStats attack_stats(std::int32_t strength, const EquipmentMap& equipment) {
    const std::int32_t from_strength = strength / 5; // truncates toward zero
    if (const items::ItemDef* weapon = main_hand(equipment)) {
        return {wrap_add(strength, weapon->damage), wrap_add(weapon->bonus_dice, from_strength)};
    }
    return {strength, from_strength};
}

std::int32_t total_armor(const EquipmentMap& equipment) {
    std::int32_t sum = 0;
    // The key plays no part, so one item name under two keys counts twice.
    for (const auto& [key, name] : equipment) {
        if (const items::ItemDef* def = items::item_by_name(name)) sum = wrap_add(sum, def->armor);
    }
    return sum;
}

std::int32_t max_health_bonus(const EquipmentMap& equipment) {
    std::int32_t sum = 0;
    for (const auto& [key, name] : equipment) {
        if (const items::ItemDef* def = items::item_by_name(name)) {
            sum = wrap_add(sum, def->max_health);
        }
    }
    return sum;
}

// Vitality 12 with a bonus of 15 gives 12 * 10 + 15 = 135.
std::int32_t max_health(std::int32_t vitality, const EquipmentMap& equipment) {
    return wrap_add(wrap_mul(vitality, 10), max_health_bonus(equipment));
}

Stats stats_for(std::int32_t strength, std::int32_t vitality, const EquipmentMap& equipment) {
    const AttackStats attack = attack_stats(strength, equipment);
    // Filled by position with values of the same type, so a swapped pair would still compile.
    return Stats{strength,           vitality,          total_armor(equipment),
                 attack.base_damage, attack.bonus_dice, max_health(vitality, equipment)};
}

std::string_view main_hand_weapon_image(const EquipmentMap& equipment) {
    const items::ItemDef* weapon = main_hand(equipment);
    return weapon ? weapon->icon : std::string_view("Fist01");
}

} // namespace shared::equipment
