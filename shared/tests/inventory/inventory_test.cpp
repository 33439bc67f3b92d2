/*
 * Checks the slot inventory: building stacks from the catalogue, adding, removing, and moving
 * between slots. Tests write stacks straight into the slots, run one operation, then compare
 * either the whole inventory or a short list of names and amounts. Several operations keep partial
 * work when they fail, so the tests check the slots left behind as well as the returned value.
 */
#include "inventory/inventory.hpp"

#include <gtest/gtest.h>

namespace shared::inventory {
namespace {

using Kind = InventoryError::Kind;

ItemStack stack(const char* name, std::int32_t amount) {
    // An unknown name makes value() throw, because std::get is asked for the alternative not held,
    // so a mistyped fixture fails at once.
    return ItemStack::create(name, amount).value();
}

// Slots as (name, amount) pairs, "" for an empty slot, for compact expectations.
std::vector<std::pair<std::string, std::int32_t>> contents(const Inventory& inv) {
    // Only name and amount are kept, so a wrong type or stack size does not show up here and needs
    // its own check.
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const auto& s : inv.slots)
        out.emplace_back(s ? s->name : "", s ? s->amount : 0);
    return out;
}

// Bread has room for 22 here: 2 more in the stack of 18 and 20 in the empty last slot. The coin
// stack is full and takes none.
Inventory three_slots() {
    Inventory inv = Inventory::create(3, 3);
    inv.slots[0] = stack("Bread", 18);
    inv.slots[1] = stack("GoldCoin", 100);
    return inv;
}

TEST(ItemStackCreate, CopiesCatalogueValues) {
    EXPECT_EQ(stack("Bread", 5), (ItemStack{"Bread", 5, 20, "Food"}));
    // Creation does not cap the amount: three swords sit in one stack although their stack size is
    // 1.
    EXPECT_EQ(stack("Sword_Wood_01", 3), (ItemStack{"Sword_Wood_01", 3, 1, "Equipment"}));
    auto bad = ItemStack::create("Gold Coin", 1);
    ASSERT_FALSE(bad.ok());
    // The error carries the name as it was asked for, with the amount left at 0.
    EXPECT_EQ(bad.error(), (InventoryError{Kind::UnknownItem, "Gold Coin", 0}));
}

TEST(InventoryCreate, AllSlotsEmpty) {
    const Inventory inv = Inventory::create(15, 5);
    EXPECT_EQ(inv.slots.size(), 15u);
    EXPECT_EQ(inv.row_length, 5u);
    for (const auto& s : inv.slots)
        EXPECT_FALSE(s.has_value());
}

TEST(HasSpaceFor, CountsRoomInStacksAndEmptySlots) {
    // With no slots at all the answer is no even for an amount of 0, while a single empty slot
    // accepts 0 and negative amounts.
    EXPECT_FALSE(Inventory::create(0, 1).has_space_for("Bread", 0));
    EXPECT_TRUE(Inventory::create(1, 1).has_space_for("Bread", 0));
    EXPECT_TRUE(Inventory::create(1, 1).has_space_for("Bread", -3));
    EXPECT_FALSE(Inventory::create(1, 1).has_space_for("Nope", 1));
    const Inventory inv = three_slots();
    EXPECT_TRUE(inv.has_space_for("Bread", 22));
    // One more than the 2 + 20 that fit is refused.
    EXPECT_FALSE(inv.has_space_for("Bread", 23));
}

TEST(AddItem, TopsUpThenFillsAndKeepsWhatFitted) {
    Inventory inv = three_slots();
    // Of 25 loaves, 2 top up the first slot and 20 fill the empty one. The error reports the 3
    // that did not fit, and the 22 stay in, so a caller that adds all 25 again would duplicate
    // them.
    EXPECT_EQ(inv.add_item("Bread", 25), (InventoryError{Kind::NotEnoughSpace, "Bread", 3}));
    EXPECT_EQ(contents(inv),
              (decltype(contents(inv)){{"Bread", 20}, {"GoldCoin", 100}, {"Bread", 20}}));
    // A stack opened by adding takes its type from the catalogue, not just the name.
    EXPECT_EQ(inv.slots[2]->type, "Food");

    Inventory coins = Inventory::create(3, 3);
    // An amount above the stack size is split: 100 fills the first slot and the other 50 open a
    // second.
    EXPECT_EQ(coins.add_item("GoldCoin", 150), std::nullopt);
    EXPECT_EQ(contents(coins),
              (decltype(contents(coins)){{"GoldCoin", 100}, {"GoldCoin", 50}, {"", 0}}));
}

TEST(AddItem, UnknownNamesFailOnlyForPositiveAmounts) {
    Inventory inv = Inventory::create(2, 2);
    // With nothing to add the unknown name is not reported, so success here does not prove that
    // the item exists.
    EXPECT_EQ(inv.add_item("Nope", 0), std::nullopt);
    EXPECT_EQ(inv.add_item("Nope", 1), (InventoryError{Kind::UnknownItem, "Nope", 0}));
    EXPECT_EQ(inv, Inventory::create(2, 2));
}

TEST(RemoveItem, TakesAcrossStacksInSlotOrder) {
    Inventory a = Inventory::create(2, 2);
    a.slots[0] = stack("GoldCoin", 100);
    a.slots[1] = stack("GoldCoin", 30);
    // Only 130 coins are present, so the call fails after emptying both slots. A caller that needs
    // all or nothing has to count first.
    EXPECT_FALSE(a.remove_item("GoldCoin", 150));
    EXPECT_EQ(a, Inventory::create(2, 2)); // what was found stays removed

    Inventory b = Inventory::create(2, 2);
    b.slots[0] = stack("GoldCoin", 10);
    b.slots[1] = stack("GoldCoin", 25);
    EXPECT_TRUE(b.remove_item("GoldCoin", 30));
    // The first slot gives its 10 and is emptied, then the second gives the other 20 of its 25.
    EXPECT_EQ(contents(b), (decltype(contents(b)){{"", 0}, {"GoldCoin", 5}}));
    EXPECT_TRUE(b.remove_item("GoldCoin", 0));
    EXPECT_EQ(b.count_item("GoldCoin"), 5);
}

TEST(RemoveFromSlot, PartialOrWhole) {
    const struct {
        std::int32_t amount;
        std::int32_t taken;
        std::int32_t left; // 0: slot emptied
    } cases[] = {{3, 3, 4}, {7, 7, 0}, {9, 7, 0}};
    for (const auto& c : cases) {
        Inventory inv = Inventory::create(2, 2);
        inv.slots[0] = stack("Bread", 7);
        // The return value is what was really taken: asking for 9 of 7 yields 7 and empties the
        // slot.
        EXPECT_EQ(inv.remove_from_slot(0, c.amount), c.taken);
        EXPECT_EQ(inv.slots[0] ? inv.slots[0]->amount : 0, c.left);
    }
    Inventory inv = Inventory::create(2, 2);
    EXPECT_EQ(inv.remove_from_slot(1, 5), 0); // empty
    EXPECT_EQ(inv.remove_from_slot(2, 5), 0); // out of range
}

// Bread 15 in slot 0, then one case per target content.
TEST(MoveBetweenSlots, Cases) {
    using Contents = decltype(contents(Inventory{}));
    // Each case gives the content of slot 1, the amount asked for, and both slots afterwards. In
    // the first, 15 are asked for but the target of 10 has room for 10, so 5 stay behind.
    // Different items change places only when the amount covers the whole source stack.
    const struct {
        const char* what;
        std::optional<ItemStack> target;
        std::int32_t amount;
        Contents expected;
    } cases[] = {
        {"merge up to the source's stack size",
         stack("Bread", 10),
         15,
         {{"Bread", 5}, {"Bread", 20}}},
        {"partial onto another item does nothing",
         stack("GoldCoin", 3),
         1,
         {{"Bread", 15}, {"GoldCoin", 3}}},
        {"whole stack onto another item swaps",
         stack("GoldCoin", 3),
         15,
         {{"GoldCoin", 3}, {"Bread", 15}}},
        {"more than the stack onto another item swaps",
         stack("GoldCoin", 3),
         99,
         {{"GoldCoin", 3}, {"Bread", 15}}},
        {"part into an empty slot", std::nullopt, 4, {{"Bread", 11}, {"Bread", 4}}},
        {"all into an empty slot", std::nullopt, 40, {{"", 0}, {"Bread", 15}}},
        {"amount 0 does nothing", std::nullopt, 0, {{"Bread", 15}, {"", 0}}},
        {"full target does nothing", stack("Bread", 20), 5, {{"Bread", 15}, {"Bread", 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory inv = Inventory::create(2, 2);
        inv.slots[0] = stack("Bread", 15);
        inv.slots[1] = c.target;
        // Both slots are rebuilt for each case, so no case depends on the one before it.
        inv.move_between_slots(0, 1, c.amount);
        EXPECT_EQ(contents(inv), c.expected);
    }
}

TEST(MoveBetweenSlots, BadIndexesAndEmptySourceChangeNothing) {
    Inventory inv = Inventory::create(2, 2);
    inv.slots[0] = stack("Bread", 15);
    const Inventory before = inv;
    // In turn: a slot onto itself, a target past the end, a source past the end, and an empty
    // source.
    inv.move_between_slots(0, 0, 5);
    inv.move_between_slots(0, 2, 5);
    inv.move_between_slots(2, 0, 5);
    inv.move_between_slots(1, 0, 5);
    EXPECT_EQ(inv, before);
}

} // namespace
} // namespace shared::inventory
