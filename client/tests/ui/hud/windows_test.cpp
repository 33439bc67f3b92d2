/*
 * Runs the HUD windows inside a headless world and checks what each frame leaves behind. A test
 * changes shared resources such as HudFlags, PlayerData or the world snapshot, or feeds keys and
 * pointer states, then lets app.update() turn that into GameWindow entities. Windows are spawned
 * and despawned as the flags change, so tests look them up by kind after the frame. The flags are
 * also an output: walking away from a vendor or pressing a close button clears them.
 */
#include "ui/hud/windows.hpp"

#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/components.hpp"
#include "items/catalogue.hpp"
#include "ui/hud/hud_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/slots.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud {
namespace {

using namespace windows;

using engine::KeyCode;
using engine::ui::Interaction;
using engine::ui::Node;
using engine::ui::Val;

class HudWindows : public testing::HudFixture {
protected:
    HudFlags& flags() { return w().resource_mut<HudFlags>(); }

    // The window of `kind`, if one is open.
    std::optional<engine::Entity> window(WindowKind kind) {
        for (auto [e, win] : w().query<engine::Entity, const GameWindow>())
            if (win.kind == kind) return e;
        return std::nullopt;
    }
    // Both dereferences are unchecked, so a window of this kind must be open before the call.
    std::size_t body_children(WindowKind kind) {
        return w().children(w().get<GameWindow>(*window(kind))->body).size();
    }
    // The NPC "vendor" at (x, z) in the snapshot.
    void put_vendor(float x, float z) {
        shared::proto::NpcSnapshot npc;
        npc.name = "Quendal";
        npc.position = {x, z};
        npc.stock = {{"Bread", "GoldCoin", 2}};
        auto& world_state = w().resource_mut<state::WorldState>();
        world_state.snapshot.npcs["vendor"] = npc;
        world_state.loaded = true;
    }
    // A primary window 1280 x 720 with the cursor at (x, y) physical px.
    engine::Entity add_window(std::optional<glm::vec2> cursor) {
        // With std::nullopt the window has no cursor position. The entity is returned so that a
        // test can move the cursor later by writing the component.
        engine::Window win;
        win.physical_cursor_position = cursor;
        return w().spawn(win, engine::PrimaryWindow{});
    }
};

TEST_F(HudWindows, HotkeyOpensAndClosesTheInventoryAtItsPlace) {
    tap(KeyCode::I);
    app.update();
    ASSERT_TRUE(window(WindowKind::Inventory));
    const Node& node = *w().get<Node>(*window(WindowKind::Inventory));
    EXPECT_EQ(node.left, Val::px(60));
    EXPECT_EQ(node.top, Val::px(60));
    EXPECT_EQ(node.width, Val::px(260));
    EXPECT_EQ(body_children(WindowKind::Inventory), 3u) << "three rows of cells";
    tap(KeyCode::I);
    app.update();
    EXPECT_FALSE(window(WindowKind::Inventory));
}

TEST_F(HudWindows, VendorClosesBeyondTenUnitsInTheSameFrame) {
    spawn_own(50.0f, 50.0f);
    const engine::Entity own = *find<world::entities::RenderTarget>();
    put_vendor(50.0f, 50.0f);
    flags().vendor = "vendor";
    app.update();
    app.update();
    ASSERT_TRUE(window(WindowKind::Vendor));
    // The vendor stands at x = 50, so 59.9 is 9.9 units away and stays in range, while 60.5 below
    // is 10.5 units away. One update after that step has to clear the flag and remove the window
    // together.
    w().get_mut<world::entities::RenderTarget>(own)->position.x = 59.9f;
    app.update();
    EXPECT_TRUE(flags().vendor);
    w().get_mut<world::entities::RenderTarget>(own)->position.x = 60.5f;
    app.update();
    EXPECT_FALSE(flags().vendor);
    EXPECT_FALSE(window(WindowKind::Vendor));
}

// With no NPC in the snapshot and no own character there is no distance to measure, so the flag
// must survive. The window then has an empty body, as there is no stock to list.
TEST_F(HudWindows, VendorStaysOpenWithoutItsNpcOrTheOwnCharacter) {
    flags().vendor = "vendor";
    app.update();
    app.update();
    EXPECT_TRUE(window(WindowKind::Vendor));
    EXPECT_EQ(body_children(WindowKind::Vendor), 0u);
}

TEST_F(HudWindows, PlayerDataRebuildsOpenWindowsOnce) {
    w().resource_mut<state::PlayerData>().dirty = true;
    app.update();
    EXPECT_TRUE(w().resource<state::PlayerData>().dirty) << "no window open: the flag waits";
    flags().inventory_open = true;
    flags().player_open = true;
    app.update();
    app.update();
    EXPECT_FALSE(w().resource<state::PlayerData>().dirty);
    // Kept from before the rebuild: this entity being dead afterwards shows that the rows were
    // spawned anew and not edited in place.
    const engine::Entity first_row =
        w().children(w().get<GameWindow>(*window(WindowKind::Inventory))->body)[0];

    auto& data = w().resource_mut<state::PlayerData>();
    // 15 slots in rows of 5 give the three body children expected below.
    data.inventory = shared::inventory::Inventory::create(15, 5);
    data.inventory->slots[0] = shared::inventory::ItemStack::create("Bread", 3).value();
    data.dirty = true;
    app.update();
    EXPECT_FALSE(w().resource<state::PlayerData>().dirty);
    EXPECT_FALSE(w().alive(first_row)) << "old content replaced";
    EXPECT_EQ(body_children(WindowKind::Inventory), 3u);
    EXPECT_EQ(body_children(WindowKind::Player), 7u) << "stats line and six rows";
}

TEST_F(HudWindows, DraggingKeepsTheGrabbedPointUnderTheCursor) {
    const engine::Entity primary = add_window(glm::vec2{70, 65});
    flags().inventory_open = true;
    app.update();
    const engine::Entity win = *window(WindowKind::Inventory);
    const engine::Entity bar = *find<DragHandle>();
    auto& mouse = w().resource_mut<engine::ButtonInput<engine::MouseButton>>();
    mouse.press(engine::MouseButton::Left);
    // The grab happens while the cursor is still at (70, 65) and the window at (60, 60), an offset
    // of (10, 5). With the cursor at (200, 300) the window therefore lands at (190, 295).
    point(bar, Interaction::Pressed);
    w().get_mut<engine::Window>(primary)->physical_cursor_position = glm::vec2{200, 300};
    app.update();
    EXPECT_EQ(w().get<Node>(win)->left, Val::px(190));
    EXPECT_EQ(w().get<Node>(win)->top, Val::px(295));

    // Outside the window nothing happens, not even the end of the drag.
    mouse.release(engine::MouseButton::Left);
    // x = 5000 lies beyond the 1280 px width. The button is already up, yet the drag ends only
    // once the cursor is back inside.
    w().get_mut<engine::Window>(primary)->physical_cursor_position = glm::vec2{5000, 300};
    app.update();
    EXPECT_TRUE(w().resource<Dragging>().value);
    w().get_mut<engine::Window>(primary)->physical_cursor_position = glm::vec2{200, 300};
    point(bar, Interaction::Hovered);
    EXPECT_FALSE(w().resource<Dragging>().value);

    // The update between the two flag changes is needed for the window to be despawned. Reopened,
    // it starts at 60 again and not at the dragged 190.
    flags().inventory_open = false;
    app.update();
    flags().inventory_open = true;
    app.update();
    EXPECT_EQ(w().get<Node>(*window(WindowKind::Inventory))->left, Val::px(60));
}

TEST_F(HudWindows, CloseButtonsClearTheirFlags) {
    put_vendor(0, 0);
    flags() = HudFlags{"vendor", true, true, false, false, false};
    w().resource_mut<state::CurrentTarget>() = {"vendor", shared::proto::TargetType::Npc};
    app.update();
    std::vector<engine::Entity> buttons;
    // Entities are gathered first because a click closes a window, which would change the world
    // during the query.
    for (auto [e] : w().query<engine::Entity>(engine::With<WindowCloseButton>{}))
        buttons.push_back(e);
    ASSERT_EQ(buttons.size(), 3u);
    for (engine::Entity b : buttons)
        click(b);
    EXPECT_EQ(w().resource<HudFlags>(), HudFlags{});
    // Closing the vendor window clears its flag but leaves the NPC selected.
    EXPECT_EQ(w().resource<state::CurrentTarget>().id, "vendor");
    EXPECT_FALSE(window(WindowKind::Vendor));
}

} // namespace
} // namespace client::ui::hud
