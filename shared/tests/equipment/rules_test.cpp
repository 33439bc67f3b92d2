/*
 * Checks the equipment rules, from slot keys and the slots an item fits to the stats and weapon
 * picture that follow from what is worn. Worn gear is passed as a map from slot key to item name,
 * so a test can wear an unknown item or put a real one under the wrong key. The figures come from
 * real catalogue entries, so a changed damage or armor value there shifts the results expected
 * here.
 */
#include "equipment/rules.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace shared::equipment {
namespace {

TEST(EquipSlot, KeysRoundTripAndFingerIsNoSlot) {
    for (std::size_t i = 0; i < equip_slot_keys.size(); ++i) {
        const auto slot = static_cast<EquipSlot>(i);
        EXPECT_EQ(equip_slot_from_key(equip_slot_key(slot)), slot);
    }
    EXPECT_EQ(equip_slot_key(EquipSlot::Finger2), "Finger2");
    // The finger slots have numbered keys, so the bare word matches neither, and lookup respects
    // case.
    EXPECT_EQ(equip_slot_from_key("Finger"), std::nullopt);
    EXPECT_EQ(equip_slot_from_key("mainhand"), std::nullopt);
}

TEST(ValidSlots, OnlyCataloguedEquipment) {
    EXPECT_EQ(valid_equipment_slots("Bread"), std::nullopt);
    EXPECT_EQ(valid_equipment_slots("Nope"), std::nullopt);
    EXPECT_EQ(valid_equipment_slots("Sword_Wood_01"), std::vector{EquipSlot::MainHand});
    EXPECT_EQ(valid_equipment_slots("Bracers_Copper_01"), std::vector{EquipSlot::Wrists});
    EXPECT_TRUE(can_equip_in_slot("Helmet_Copper_01", EquipSlot::Head));
    EXPECT_FALSE(can_equip_in_slot("Helmet_Copper_01", EquipSlot::Back));
    EXPECT_FALSE(can_equip_in_slot("Bread", EquipSlot::MainHand));
}

TEST(EmptySlot, PreferredOnlyWhenValidAndFree) {
    // A sword does not fit Head, so the preference is dropped and its valid slot is returned
    // instead of a failure.
    EXPECT_EQ(empty_equipment_slot({}, "Sword_Wood_01", EquipSlot::Head), EquipSlot::MainHand);
    EXPECT_EQ(empty_equipment_slot({}, "Sword_Wood_01", std::nullopt), EquipSlot::MainHand);
    // The sword's one slot is taken, so even a valid preference yields nothing; a worn item is not
    // offered for replacement.
    EXPECT_EQ(
        empty_equipment_slot({{"MainHand", "Sword_Wood_01"}}, "Sword_Wood_01", EquipSlot::MainHand),
        std::nullopt);
    EXPECT_EQ(empty_equipment_slot({}, "Bread", std::nullopt), std::nullopt);
}

TEST(AttackStats, MainHandOnly) {
    // Strength 12 plus the sword's damage of 2 gives 14, and the second figure rises from 2 to 3.
    EXPECT_EQ(attack_stats(12, {{"MainHand", "Sword_Wood_01"}}), (AttackStats{14, 3}));
    EXPECT_EQ(attack_stats(12, {}), (AttackStats{12, 2}));
    EXPECT_EQ(attack_stats(-7, {}), (AttackStats{-7, -1})); // truncates toward zero
    EXPECT_EQ(attack_stats(12, {{"OffHand", "Sword_Wood_01"}}), (AttackStats{12, 2}));
    EXPECT_EQ(attack_stats(12, {{"MainHand", "Stick"}}), (AttackStats{12, 2}));
    // Wraps like a 32-bit sum instead of overflowing.
    EXPECT_EQ(
        attack_stats(std::numeric_limits<std::int32_t>::max(), {{"MainHand", "Sword_Wood_01"}})
            .base_damage,
        std::numeric_limits<std::int32_t>::min() + 1);
}

TEST(Stats, DerivedFromStrengthVitalityAndEquipment) {
    const EquipmentMap eq{
        {"MainHand", "Sword_Wood_01"}, {"Head", "Helmet_Copper_01"}, {"Chest", "Chest_Copper_01"}};
    // Armor 2 is one point each from helmet and chest piece, damage 12 is strength 10 plus the
    // sword's 2, and health 50 is vitality 5 times ten.
    EXPECT_EQ(stats_for(10, 5, eq), (Stats{10, 5, 2, 12, 3, 50}));
    // Armor counts under any key, even a wrong one; unknown names add nothing.
    EXPECT_EQ(total_armor({{"Back", "Helmet_Copper_01"}, {"Neck", "Amulet"}}), 1);
    EXPECT_EQ(max_health_bonus(eq), 0);
    EXPECT_EQ(max_health(7, eq), 70);
}

TEST(WeaponImage, MainHandIconOrFist) {
    EXPECT_EQ(main_hand_weapon_image({{"MainHand", "Sword_Wood_01"}}), "Sword_Wood_01");
    EXPECT_EQ(main_hand_weapon_image({}), "Fist01");
    // An item the catalogue does not know shows the fist, just like an empty hand.
    EXPECT_EQ(main_hand_weapon_image({{"MainHand", "Stick"}}), "Fist01");
}

} // namespace
} // namespace shared::equipment
