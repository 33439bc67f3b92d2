/*
 * Checks the rules for moving, equipping, using and buying items on a single character's data,
 * with no world or connection around it. Each test hands a table of cases to run(), which gives
 * every case a fresh starting character, applies the optional setup, makes one request and
 * compares the kind and reason of the outcome. For anything but an applied request, run() also
 * demands that the data is exactly as before, so refusal cases need no check of their own. Slot
 * numbers and amounts in the tables rest on the contents of the starting kit.
 */
#include "devserver/item_rules.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace devserver {
namespace {

using shared::inventory::ItemStack;
using Kind = ItemOutcome::Kind;

// Takes the catalogue key, such as Sword_Wood_01. Refusals show the display name instead, here
// Wooden Sword, so the two must not be mixed up in a case.
ItemStack stack(std::string_view name, std::int32_t amount) {
    return ItemStack::create(name, amount).value();
}

// The starting kit: Bread 5, GoldCoin 50, Sword_Wood_01 in slots 0-2; the helmet on the head.
CharacterData kit() {
    return starting_character();
}

// A vendor selling bread for 2 GoldCoin and a sword for 10.
shared::proto::NpcSnapshot vendor() {
    shared::proto::NpcSnapshot v;
    v.id = "v";
    v.name = "Quendal";
    // The order counts: the case with the enormous price changes entry 1, the sword.
    v.stock = {{"Bread", "GoldCoin", 2}, {"Sword_Wood_01", "GoldCoin", 10}};
    return v;
}

// One request and what it should lead to. setup and check may be nullptr; request may not, because
// run() calls it without asking.
struct Case {
    const char* what;
    std::function<void(CharacterData&)> setup;
    std::function<ItemOutcome(CharacterData&)> request;
    ItemOutcome want;
    // Sees the data after the request, for what an applied outcome changed.
    std::function<void(const CharacterData&)> check;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new kit for each case, so no case depends on one before it and they can be reordered
        // or removed freely.
        CharacterData data = kit();
        // A nullptr in the table makes an empty std::function, and calling one of those throws.
        if (c.setup) c.setup(data);
        // Copied after the setup, so that only changes made by the request itself count.
        const CharacterData before = data;
        const ItemOutcome got = c.request(data);
        // Expectations rather than assertions: one failing case does not hide those after it, and
        // the trace above names it.
        EXPECT_EQ(got.kind, c.want.kind);
        EXPECT_EQ(got.reason, c.want.reason);
        // Covers both refused and unchanged. A request that took the coins and then failed to
        // place the goods would be caught here.
        if (got.kind != Kind::Applied) {
            EXPECT_EQ(data, before) << "only an applied request changes";
        }
        if (c.check) c.check(data);
    }
}

TEST(ItemRules, InventoryMoveFollowsTheSharedRules) {
    // The arguments are source slot, target slot and amount. Moves that make no sense but name
    // real, filled slots, such as zero pieces or a slot onto itself, end as unchanged, while an
    // empty source or a slot that does not exist is refused with a reason. Slot 15 is the first
    // beyond the inventory, and ~0 is the largest 64-bit index, which must not wrap round to a
    // valid one.
    run({
        {"a whole stack into an empty slot", nullptr,
         [](auto& c) { return inventory_move(c, 0, 7, 5); }, ItemOutcome::applied(),
         [](const auto& c) {
             // All 5 pieces went, so the source has to become empty instead of keeping a stack of
             // 0.
             EXPECT_FALSE(c.inventory.slots[0]);
             EXPECT_EQ(c.inventory.slots[7], stack("Bread", 5));
         }},
        {"one split off", nullptr, [](auto& c) { return inventory_move(c, 0, 7, 1); },
         ItemOutcome::applied(), [](const auto& c) { EXPECT_EQ(c.inventory.slots[0]->amount, 4); }},
        {"whole stacks swap", nullptr, [](auto& c) { return inventory_move(c, 0, 1, 5); },
         ItemOutcome::applied(),
         [](const auto& c) { EXPECT_EQ(c.inventory.slots[0]->name, "GoldCoin"); }},
        {"part of a stack never displaces another item", nullptr,
         [](auto& c) { return inventory_move(c, 0, 1, 1); }, ItemOutcome::unchanged(), nullptr},
        {"onto itself", nullptr, [](auto& c) { return inventory_move(c, 0, 0, 5); },
         ItemOutcome::unchanged(), nullptr},
        {"an amount of zero", nullptr, [](auto& c) { return inventory_move(c, 0, 7, 0); },
         ItemOutcome::unchanged(), nullptr},
        {"from an empty slot", nullptr, [](auto& c) { return inventory_move(c, 9, 7, 1); },
         ItemOutcome::refused("That slot is empty"), nullptr},
        {"to a slot beyond the inventory", nullptr,
         [](auto& c) { return inventory_move(c, 0, 15, 5); },
         ItemOutcome::refused("No such inventory slot"), nullptr},
        {"from a slot far beyond", nullptr,
         [](auto& c) { return inventory_move(c, ~std::uint64_t{0}, 3, 5); },
         ItemOutcome::refused("No such inventory slot"), nullptr},
    });
}

TEST(ItemRules, EquippingUnequippingAndMovingEquipment) {
    // Requests name slots by key, OffHand, while the refusals spell them for the player, Off Hand.
    // An empty key lets the item choose its slot, but a key that matches nothing is refused even
    // for an item that could be worn: Finger is not a slot key.
    run({
        {"the sword into the main hand", nullptr,
         [](auto& c) { return equip_item(c, 2, "MainHand"); }, ItemOutcome::applied(),
         [](const auto& c) {
             // The sword has to leave the inventory as it enters the hand, or it would exist
             // twice. The damage is strength 10 plus the sword's 2.
             EXPECT_EQ(c.equipment.at("MainHand"), "Sword_Wood_01");
             EXPECT_FALSE(c.inventory.slots[2]);
             EXPECT_EQ(stats_of(c).base_damage, 12);
         }},
        {"an empty key picks the item's own slot", nullptr,
         [](auto& c) { return equip_item(c, 2, ""); }, ItemOutcome::applied(),
         [](const auto& c) { EXPECT_EQ(c.equipment.at("MainHand"), "Sword_Wood_01"); }},
        {"a second helmet swaps with the worn one in its slot",
         [](auto& c) { c.inventory.slots[9] = stack("Helmet_Copper_01", 1); },
         [](auto& c) { return equip_item(c, 9, ""); }, ItemOutcome::applied(),
         [](const auto& c) {
             // The worn helmet takes the slot the new one came from, so a swap works without a
             // free slot. As both are the same item, the check shows that neither was lost.
             EXPECT_EQ(c.equipment.at("Head"), "Helmet_Copper_01");
             EXPECT_EQ(c.inventory.slots[9], stack("Helmet_Copper_01", 1));
         }},
        {"the sword does not fit the head", nullptr,
         [](auto& c) { return equip_item(c, 2, "Head"); },
         ItemOutcome::refused("Wooden Sword does not fit Head"), nullptr},
        {"bread cannot be equipped", nullptr, [](auto& c) { return equip_item(c, 0, ""); },
         ItemOutcome::refused("Bread cannot be equipped"), nullptr},
        {"a slot key that does not exist", nullptr,
         [](auto& c) { return equip_item(c, 2, "Finger"); },
         ItemOutcome::refused("Unknown equipment slot"), nullptr},
        {"from an empty inventory slot", nullptr,
         [](auto& c) { return equip_item(c, 14, "MainHand"); },
         ItemOutcome::refused("That slot is empty"), nullptr},
        {"the helmet back into the first free slot", nullptr,
         [](auto& c) { return unequip_item(c, "Head"); }, ItemOutcome::applied(),
         [](const auto& c) {
             // The entry disappears from the map instead of staying with an empty name. The kit
             // fills slots 0 to 2, so 3 is the first free one, and the stats follow the equipment
             // at once.
             EXPECT_FALSE(c.equipment.contains("Head"));
             EXPECT_EQ(c.inventory.slots[3], stack("Helmet_Copper_01", 1));
             EXPECT_EQ(stats_of(c).armor, 0);
         }},
        {"unequipping an empty slot", nullptr, [](auto& c) { return unequip_item(c, "OffHand"); },
         ItemOutcome::refused("Nothing is equipped in Off Hand"), nullptr},
        {"unequipping into a full inventory",
         [](auto& c) {
             // Slots 3 to 14 get coins, which leaves no gap, and a helmet cannot join a stack of
             // coins.
             for (auto& s : c.inventory.slots)
                 if (!s) s = stack("GoldCoin", 100);
         },
         [](auto& c) { return unequip_item(c, "Head"); },
         ItemOutcome::refused("No room in the inventory"), nullptr},
        {"moving the helmet to the chest", nullptr,
         [](auto& c) { return move_equipment(c, "Head", "Chest"); },
         ItemOutcome::refused("Copper Helmet does not fit Chest"), nullptr},
        {"moving from an empty slot", nullptr,
         [](auto& c) { return move_equipment(c, "Neck", "Head"); },
         ItemOutcome::refused("Nothing is equipped in Neck"), nullptr},
        {"moving onto itself", nullptr, [](auto& c) { return move_equipment(c, "Head", "Head"); },
         ItemOutcome::unchanged(), nullptr},
        {"moving to an unknown key", nullptr,
         [](auto& c) { return move_equipment(c, "Head", "Hat"); },
         ItemOutcome::refused("Unknown equipment slot"), nullptr},
    });
}

TEST(ItemRules, UsingAndBuying) {
    // The buying cases capture this by reference; that holds because run() finishes before the
    // test returns.
    const auto v = vendor();
    run({
        {"bread is eaten and starts the food buff", nullptr, [](auto& c) { return use_item(c, 0); },
         [] {
             // Built in a lambda called on the spot, since applied() takes no buff and the table
             // needs a single expression.
             auto o = ItemOutcome::applied();
             o.buff = "food_buff";
             return o;
         }(),
         [](const auto& c) { EXPECT_EQ(c.inventory.slots[0]->amount, 4); }},
        {"the last bread empties its slot", [](auto& c) { c.inventory.slots[0]->amount = 1; },
         [](auto& c) { return use_item(c, 0); },
         [] {
             // The same outcome as with bread left over; only the slot differs afterwards.
             auto o = ItemOutcome::applied();
             o.buff = "food_buff";
             return o;
         }(),
         [](const auto& c) { EXPECT_FALSE(c.inventory.slots[0]); }},
        {"coins cannot be used", nullptr, [](auto& c) { return use_item(c, 1); },
         ItemOutcome::refused("GoldCoin cannot be used"), nullptr},
        {"nothing to use", nullptr, [](auto& c) { return use_item(c, 12); },
         ItemOutcome::refused("That slot is empty"), nullptr},
        {"one bread for 2 GoldCoin joins the bread stack", nullptr,
         [&](auto& c) { return buy_item(c, v, "Bread", 1); }, ItemOutcome::applied(),
         [](const auto& c) {
             // 5 + 1 bread in the old stack, and 50 - 2 coins.
             EXPECT_EQ(c.inventory.slots[0]->amount, 6);
             EXPECT_EQ(c.inventory.count_item("GoldCoin"), 48);
         }},
        {"a sword lands in the first free slot", nullptr,
         [&](auto& c) { return buy_item(c, v, "Sword_Wood_01", 1); }, ItemOutcome::applied(),
         [](const auto& c) { EXPECT_EQ(c.inventory.slots[3], stack("Sword_Wood_01", 1)); }},
        {"paying the last coins frees their slot for the goods",
         [](auto& c) {
             // With every slot taken, the sword can only go where the coins were.
             for (auto& s : c.inventory.slots)
                 if (!s) s = stack("Legs_Copper_01", 1);
             // Exactly the sword's price, so paying empties slot 1. The room must therefore be
             // judged after the payment, or this purchase would be refused.
             c.inventory.slots[1]->amount = 10;
         },
         [&](auto& c) { return buy_item(c, v, "Sword_Wood_01", 1); }, ItemOutcome::applied(),
         [](const auto& c) { EXPECT_EQ(c.inventory.slots[1], stack("Sword_Wood_01", 1)); }},
        {"not enough coins", [](auto& c) { c.inventory.slots[1]->amount = 1; },
         [&](auto& c) { return buy_item(c, v, "Bread", 1); },
         ItemOutcome::refused("Not enough GoldCoin"), nullptr},
        {"a price beyond 32 bits", nullptr,
         [&](auto& c) {
             // Works on a copy, as the other cases share v. Two swords at 2,000,000,000 cost
             // 4,000,000,000, which is more than a 32-bit integer holds; wrapped, it would be
             // -294,967,296, a price that anyone could pay.
             auto dear = v;
             dear.stock[1].cost_amount = 2'000'000'000;
             return buy_item(c, dear, "Sword_Wood_01", 2);
         },
         ItemOutcome::refused("Not enough GoldCoin"), nullptr},
        {"not in stock", nullptr, [&](auto& c) { return buy_item(c, v, "Chest_Copper_01", 1); },
         ItemOutcome::refused("Quendal does not sell that"), nullptr},
        {"no amount", nullptr, [&](auto& c) { return buy_item(c, v, "Bread", 0); },
         ItemOutcome::refused("Buy between 1 and 100 at a time"), nullptr},
        {"a huge amount", nullptr, [&](auto& c) { return buy_item(c, v, "Bread", 1 << 30); },
         ItemOutcome::refused("Buy between 1 and 100 at a time"), nullptr},
        {"no room for the goods",
         [](auto& c) {
             // The same full inventory, but with the kit's 50 coins: paying 10 leaves 40 in slot
             // 1, so no slot comes free. The comparison in run() then shows that the coins were
             // not taken.
             for (auto& s : c.inventory.slots)
                 if (!s) s = stack("Legs_Copper_01", 1);
         },
         [&](auto& c) { return buy_item(c, v, "Sword_Wood_01", 1); },
         ItemOutcome::refused("No room in the inventory"), nullptr},
    });
}

} // namespace
} // namespace devserver
