#pragma once
// EquipSlot: the twelve equipment slots. Outside this module a slot is named by its key text
// ("MainHand" ... "Back"); the number only orders slots. equip_slot_from_key() is the C++
// spelling of `EquipSlot::from_key`.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace shared::equipment {

enum class EquipSlot : std::uint8_t {
    MainHand = 0,
    OffHand = 1,
    Head = 2,
    Neck = 3,
    Chest = 4,
    Legs = 5,
    Feet = 6,
    Wrists = 7,
    Hands = 8,
    Finger1 = 9,
    Finger2 = 10,
    Back = 11,
};

// Every slot key, in slot order.
inline constexpr std::array<std::string_view, 12> equip_slot_keys{
    "MainHand", "OffHand", "Head",  "Neck",    "Chest",   "Legs",
    "Feet",     "Wrists",  "Hands", "Finger1", "Finger2", "Back"};

// The slot's key text, e.g. "MainHand".
constexpr std::string_view equip_slot_key(EquipSlot slot) {
    return equip_slot_keys[static_cast<std::size_t>(slot)];
}

// The slot whose key equals `key` exactly, or none ("Finger" is no slot key).
constexpr std::optional<EquipSlot> equip_slot_from_key(std::string_view key) {
    for (std::size_t i = 0; i < equip_slot_keys.size(); ++i) {
        if (equip_slot_keys[i] == key) return static_cast<EquipSlot>(i);
    }
    return std::nullopt;
}

} // namespace shared::equipment
