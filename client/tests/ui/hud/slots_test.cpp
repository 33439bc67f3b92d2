/*
 * Checks the contents of the inventory, player and vendor windows and what clicks on their slots
 * do. The content tests call a build function directly on an empty body and walk its children. The
 * click tests open the real windows over prepared data, click cells and buttons, and compare
 * HeldItem and the requests sent. A click just asks the server: no reply arrives in these tests,
 * so the inventory stays as it was set up through a whole sequence of clicks.
 */
#include "ui/hud/slots.hpp"

#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/components.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_fixture.hpp"
#include "ui/hud/hud_flags.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud {
namespace {

using namespace slots;

using engine::KeyCode;
using engine::ui::Interaction;
using engine::ui::Text;
using shared::inventory::Inventory;
using shared::inventory::ItemStack;
using shared::proto::ClientMessage;

// For items that create accepts. A test that needs an unknown item has to fill in an ItemStack by
// hand.
ItemStack stack(std::string_view name, std::int32_t amount) {
    return ItemStack::create(name, amount).value();
}

// Every text under `e`, depth first.
void texts_under(engine::World& w, engine::Entity e, std::vector<std::string>& out) {
    if (const auto* t = w.get<Text>(e)) out.push_back(t->text);
    for (engine::Entity c : w.children(e))
        texts_under(w, c, out);
}

// The lookups by index search the world again on each call, so they do not hold on to an entity
// from a window that has been rebuilt in between.
class HudSlots : public testing::HudFixture {
protected:
    // A fresh body with the content `build` spawns under it.
    template <class F>
    engine::Entity build(F&& f) {
        // The build function only queues its spawns as commands. They must be applied before the
        // children of the body can be read.
        const engine::Entity body = w().spawn();
        f(w().commands(), body);
        w().apply_commands();
        return body;
    }
    std::vector<std::string> texts(engine::Entity e) {
        std::vector<std::string> out;
        texts_under(w(), e, out);
        return out;
    }
    // Opens the inventory and player windows over the given data.
    void open_windows(Inventory inventory, shared::equipment::EquipmentMap equipment = {}) {
        auto& data = w().resource_mut<state::PlayerData>();
        data.inventory = std::move(inventory);
        data.equipment = std::move(equipment);
        // Marks the data as changed, so that windows are filled from it. Two updates then pass
        // before a test looks for cells.
        data.dirty = true;
        w().resource_mut<HudFlags>().inventory_open = true;
        w().resource_mut<HudFlags>().player_open = true;
        app.update();
        app.update();
    }
    engine::Entity cell(std::uint64_t i) {
        for (auto [e, s] : w().query<engine::Entity, const InvSlot>())
            if (s.index == i) return e;
        // Marks the test as failed but lets it run on with a default entity.
        ADD_FAILURE() << "no cell " << i;
        return {};
    }
    // Slots are numbered in the order of the player window: 0 is the main hand, 1 the off hand, 2
    // the head, 4 the chest and 5 the legs.
    engine::Entity equip(std::uint8_t slot) {
        for (auto [e, s] : w().query<engine::Entity, const EquipSlotButton>())
            if (s.slot == slot) return e;
        ADD_FAILURE() << "no button " << int(slot);
        return {};
    }
    // A right click while `node` is hovered.
    void right_click(engine::Entity node, bool shift = false) {
        *w().get_mut<Interaction>(node) = Interaction::Hovered;
        auto& mouse = w().resource_mut<engine::ButtonInput<engine::MouseButton>>();
        auto& keys = w().resource_mut<engine::ButtonInput<KeyCode>>();
        // The right shift key here and the left one in shift_click, so that both are covered as
        // modifiers.
        if (shift) keys.press(KeyCode::ShiftRight);
        mouse.press(engine::MouseButton::Right);
        app.update();
        // Releasing and clearing ends the press after one update. Otherwise the next right click
        // in a test could start with this one still counted as new.
        mouse.release(engine::MouseButton::Right);
        mouse.clear();
        keys.release(KeyCode::ShiftRight);
        keys.clear();
        *w().get_mut<Interaction>(node) = Interaction::None;
    }
    void shift_click(engine::Entity node) {
        // The key has to be down before the click runs its updates, because the modifier is read
        // when the click is handled.
        w().resource_mut<engine::ButtonInput<KeyCode>>().press(KeyCode::ShiftLeft);
        click(node);
        w().resource_mut<engine::ButtonInput<KeyCode>>().release(KeyCode::ShiftLeft);
    }
    const HeldItem& held() { return w().resource<HeldItem>(); }
};

// The grid has three rows and fifteen cells whatever the inventory holds. Without an inventory all
// are empty, and of twenty filled slots the last five are not shown.
TEST_F(HudSlots, InventoryGridShowsFifteenCells) {
    struct Case {
        std::optional<Inventory> inventory;
        std::size_t filled;
    };
    Inventory twenty = Inventory::create(20, 5);
    for (auto& s : twenty.slots)
        s = stack("GoldCoin", 1);
    Inventory four = Inventory::create(4, 4);
    four.slots[1] = stack("Bread", 2);
    // Written out by hand because it is no catalogue item. It gets no tooltip, so of the two
    // occupied slots only the bread counts as filled.
    four.slots[2] = ItemStack{"Mystery", 1, 1, "Food"};
    for (const Case& c : {Case{std::nullopt, 0}, Case{twenty, 15}, Case{four, 1}}) {
        const engine::Entity body = build(
            [&](auto& cmd, auto b) { build_inventory_content(cmd, b, c.inventory, nullptr); });
        ASSERT_EQ(w().children(body).size(), 3u);
        std::vector<std::uint64_t> indices;
        std::size_t filled = 0;
        for (engine::Entity row : w().children(body))
            for (engine::Entity cell : w().children(row)) {
                indices.push_back(w().get<InvSlot>(cell)->index);
                filled += w().has<TooltipText>(cell);
            }
        // The index on a cell is the slot number sent to the server, so it must run on across the
        // rows and not start again at 0 in each.
        EXPECT_EQ(indices,
                  (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
        EXPECT_EQ(filled, c.filled);
    }
}

TEST_F(HudSlots, AmountShowsFromTwo) {
    Inventory inv = Inventory::create(2, 2);
    inv.slots[0] = stack("Bread", 1);
    inv.slots[1] = stack("Bread", 2);
    const engine::Entity body =
        build([&](auto& cmd, auto b) { build_inventory_content(cmd, b, inv, nullptr); });
    // One text for two filled cells: a single item shows no number.
    EXPECT_EQ(texts(body), std::vector<std::string>{"2"});
    EXPECT_EQ(w().get<TooltipText>(w().children(w().children(body)[0])[0])->text,
              catalogue_tooltip("Bread"));
}

// The body holds the line of stats first and then rows of two slots. Each slot contributes one
// text, the item's name or, when empty, the slot's own name; with twelve slots and the stats line
// that makes thirteen.
TEST_F(HudSlots, PlayerWindowShowsStatsAndSlots) {
    state::PlayerData data;
    data.stats.max_health = 50;
    data.stats.base_damage = 12;
    data.stats.bonus_dice = 3;
    data.stats.armor = 2;
    data.equipment = {{"Head", "Helmet_Copper_01"}, {"Back", "Cape_Of_Nothing"}};
    const engine::Entity body =
        build([&](auto& cmd, auto b) { build_player_content(cmd, b, data, nullptr); });
    const auto all = texts(body);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[0], "HP: 50 / 50   Attack: 12 + 3d4   Armor: 2");
    EXPECT_EQ(all[1], "Main Hand");
    EXPECT_EQ(all[3], "Copper Helmet");
    // An item the catalogue does not know is shown under its raw name instead of being left out.
    EXPECT_EQ(all[12], "Cape_Of_Nothing");

    // Child 0 is the stats line and child 1 the row of both hands, so child 2 starts with slot 2,
    // the head. A filled slot has a picture before its text; an empty one has only the faded text.
    const engine::Entity head = w().children(w().children(body)[2])[0];
    EXPECT_EQ(w().get<EquipSlotButton>(head)->slot, 2);
    ASSERT_EQ(w().children(head).size(), 2u);
    EXPECT_EQ(w().get<engine::ui::Node>(w().children(head)[0])->width, engine::ui::Val::px(24));
    const engine::Entity neck = w().children(w().children(body)[2])[1];
    EXPECT_FLOAT_EQ(w().get<engine::ui::TextColor>(w().children(neck)[0])->color.a, 0.35f);
}

// A stock entry names the item, what it is paid with and how many. The expected order is neither
// that of the stock nor alphabetical, as the sword comes before the chest piece, nor by price, as
// the bread for 2 comes before the coin for 1.
TEST_F(HudSlots, VendorRowsAreSortedWithTheirPrices) {
    shared::proto::WorldSnapshot snap;
    snap.npcs["v"].stock = {{"Chest_Copper_01", "GoldCoin", 40},
                            {"GoldCoin", "Bread", 1},
                            {"Sword_Wood_01", "GoldCoin", 10},
                            {"Bread", "GoldCoin", 2}};
    const engine::Entity body =
        build([&](auto& cmd, auto b) { build_vendor_content(cmd, b, snap, "v", nullptr); });
    std::vector<std::string> rows;
    for (engine::Entity row : w().children(body))
        rows.push_back(w().get<VendorItemButton>(row)->item_name);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Bread", "GoldCoin", "Sword_Wood_01", "Chest_Copper_01"}));
    EXPECT_EQ(texts(w().children(body)[2]), std::vector<std::string>{"Wooden Sword\nGoldCoin x10"});
    // The tooltip is the one from the inventory with the price added on a line of its own.
    EXPECT_EQ(w().get<TooltipText>(w().children(body)[2])->text,
              catalogue_tooltip("Sword_Wood_01") + "\nCost : GoldCoin x10");

    // An NPC that is not in the snapshot gives an empty window and no failure.
    const engine::Entity missing =
        build([&](auto& cmd, auto b) { build_vendor_content(cmd, b, snap, "nobody", nullptr); });
    EXPECT_TRUE(w().children(missing).empty());
}

// The first click takes hold of a slot without telling the server; the second one sends a single
// request that depends on where the item came from and where it goes.
TEST_F(HudSlots, LeftClicksPickUpAndPutDown) {
    connect();
    Inventory inv = Inventory::create(4, 4);
    inv.slots[3] = stack("Bread", 15);
    open_windows(inv, {{"MainHand", "Sword_Wood_01"}});

    click(cell(3));
    EXPECT_EQ(held().source, HeldSource{HeldSource::Inventory{3}});
    EXPECT_EQ(count<HeldItemVisual>(), 1u);
    // Cell 7 lies beyond the four slots of this inventory, but it is still a valid place to put
    // something down.
    click(cell(7));
    EXPECT_EQ(held(), HeldItem{});
    EXPECT_EQ(count<HeldItemVisual>(), 0u);
    click(cell(3));
    // With shift one piece is moved instead of the whole stack: the same pair of cells gives an
    // amount of 1 here and 15 before.
    shift_click(cell(7));
    click(cell(2)); // nothing held, empty cell: nothing
    EXPECT_EQ(held(), HeldItem{});
    // From the main hand to a cell becomes an unequip request, which does not carry the chosen
    // cell. From one equipment slot to another it becomes a move between the two.
    click(equip(0));
    click(cell(2));
    click(equip(0));
    click(equip(1));
    click(cell(3));
    click(equip(4));

    EXPECT_EQ(sent(), (std::vector<ClientMessage>{
                          {ClientMessage::InventoryMove{3, 7, 15}},
                          {ClientMessage::InventoryMove{3, 7, 1}},
                          {ClientMessage::UnequipItem{"MainHand"}},
                          {ClientMessage::MoveEquipment{"MainHand", "OffHand"}},
                          {ClientMessage::EquipItem{3, "Chest"}},
                      }));
}

// What a right click does depends on the item: bread is used, the sword is equipped and the coins
// do nothing. With shift, one piece of a stack is taken in hand and nothing is sent.
TEST_F(HudSlots, RightClickShortcuts) {
    connect();
    Inventory inv = Inventory::create(5, 5);
    inv.slots[0] = stack("Bread", 5);
    inv.slots[1] = stack("Bread", 1);
    inv.slots[2] = stack("Sword_Wood_01", 1);
    inv.slots[3] = stack("GoldCoin", 9);
    open_windows(inv);

    right_click(cell(0));
    right_click(cell(0), true);
    EXPECT_EQ(held(), (HeldItem{stack("Bread", 1), HeldSource{HeldSource::Inventory{0}}}));
    // A stack of one cannot be split, so shift makes no difference and the bread is used. The
    // piece already in hand does not stop it.
    right_click(cell(1), true);
    right_click(cell(2));
    right_click(cell(3));
    right_click(cell(4));  // empty: falls through to nothing
    right_click(equip(5)); // nothing equipped there
    // Four requests from seven clicks. The empty leg slot still sends its unequip request, so the
    // client does not check first whether something is worn there.
    EXPECT_EQ(sent(), (std::vector<ClientMessage>{
                          {ClientMessage::UseItem{0}},
                          {ClientMessage::UseItem{1}},
                          {ClientMessage::EquipItem{2, ""}},
                          {ClientMessage::UnequipItem{"Legs"}},
                      }));
}

TEST_F(HudSlots, VendorRowBuysOnlyWhileAVendorIsOpenAndKeepsTheHeldItem) {
    connect();
    shared::proto::NpcSnapshot npc;
    npc.stock = {{"Bread", "GoldCoin", 2}};
    w().resource_mut<state::WorldState>().snapshot.npcs["v"] = npc;
    w().resource_mut<HudFlags>().vendor = "v";
    app.update();
    app.update();
    const engine::Entity row = *find<VendorItemButton>();
    // The row still exists although the flag is already empty. The click handler has to look at
    // the flag itself, as a purchase needs a vendor to name.
    w().resource_mut<HudFlags>().vendor.reset(); // window still standing this frame
    point(row, Interaction::Pressed);
    EXPECT_TRUE(sent().empty());

    w().resource_mut<HudFlags>().vendor = "v";
    app.update();
    app.update();
    // Looked up again because the window may have been closed and rebuilt in the meantime, which
    // would leave the first entity dead.
    const engine::Entity again = *find<VendorItemButton>();
    // Buying is not a way to put something down, so whatever is in hand must stay there with its
    // source. One click buys one piece.
    const HeldItem holding{stack("Bread", 1), HeldSource{HeldSource::Inventory{4}}};
    w().resource_mut<HeldItem>() = holding;
    click(again);
    EXPECT_EQ(held(), holding);
    EXPECT_EQ(sent(), (std::vector<ClientMessage>{{ClientMessage::BuyItem{"v", "Bread", 1}}}));
}

TEST_F(HudSlots, TooltipFollowsTheCursorUnlessAnItemIsHeld) {
    const engine::Entity primary = w().spawn(engine::Window{}, engine::PrimaryWindow{});
    w().get_mut<engine::Window>(primary)->physical_cursor_position = glm::vec2{100, 50};
    const engine::Entity node = w().spawn(TooltipText{"Bread"}, Interaction::Hovered);
    const engine::Entity root = *find<TooltipRoot>();
    // Copies the node on each call, so the checks see the state after the latest update.
    const auto node_of = [&] { return *w().get<engine::ui::Node>(root); };

    // The box is placed 14 px right of and below the cursor: (100, 50) becomes (114, 64).
    app.update();
    EXPECT_EQ(node_of().display, engine::ui::Display::Flex);
    EXPECT_EQ(node_of().left, engine::ui::Val::px(114));
    EXPECT_EQ(node_of().top, engine::ui::Val::px(64));
    EXPECT_EQ(w().get<Text>(*find<TooltipBox>())->text, "Bread");

    // The node is still hovered, so the held stack alone hides the tooltip here.
    w().resource_mut<HeldItem>().stack = stack("Bread", 1);
    app.update();
    EXPECT_EQ(node_of().display, engine::ui::Display::None);
    w().resource_mut<HeldItem>() = {};
    // With no cursor in the window there is no place to show the tooltip, even though the node
    // still counts as hovered.
    w().get_mut<engine::Window>(primary)->physical_cursor_position.reset();
    app.update();
    EXPECT_EQ(node_of().display, engine::ui::Display::None);
    *w().get_mut<Interaction>(node) = Interaction::None;
    app.update();
    EXPECT_EQ(node_of().display, engine::ui::Display::None);
}

// The picture sits 6 px right of and below the cursor, so (300, 200) becomes (306, 206). Checking
// several frames shows that it is neither spawned a second time nor drifts by adding the offset
// again.
TEST_F(HudSlots, HeldPictureStaysBesideTheCursor) {
    const engine::Entity primary = w().spawn(engine::Window{}, engine::PrimaryWindow{});
    w().get_mut<engine::Window>(primary)->physical_cursor_position = glm::vec2{300, 200};
    Inventory inv = Inventory::create(1, 1);
    inv.slots[0] = stack("Bread", 4);
    open_windows(inv);
    click(cell(0));
    for (int frame = 0; frame < 3; ++frame) {
        app.update();
        ASSERT_EQ(count<HeldItemVisual>(), 1u);
        const auto& n = *w().get<engine::ui::Node>(*find<HeldItemVisual>());
        EXPECT_EQ(n.left, engine::ui::Val::px(306));
        EXPECT_EQ(n.top, engine::ui::Val::px(206));
    }
}

} // namespace
} // namespace client::ui::hud
