#include "ui/hud/mod.hpp"

#include "engine/ui/interaction.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/stage_assets.hpp"
#include "ui/hud/ui_hovered.hpp"
#include "ui/hud/windows.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud {
namespace {

using engine::ui::Interaction;

class HudPluginTest : public testing::HudFixture {};

TEST_F(HudPluginTest, UiHoveredFollowsThePointerOverMarkedNodesInTheGame) {
    EXPECT_TRUE(w().has_resource<ChatLog>());
    const engine::Entity panel = w().spawn(BlocksClicks{}, Interaction::None);
    w().spawn(Interaction::Hovered); // unmarked: not a HUD panel

    struct Case {
        Interaction panel;
        bool hovered;
    };
    for (const Case c : {Case{Interaction::None, false}, Case{Interaction::Hovered, true},
                         Case{Interaction::Pressed, true}, Case{Interaction::None, false}}) {
        *w().get_mut<Interaction>(panel) = c.panel;
        app.update();
        EXPECT_EQ(w().resource<UiHovered>().value, c.hovered);
    }
}

// With the real pointer: a cell inside a window counts as over the HUD, open ground does not.
TEST(HudPointer, OverAWindowCellButNotOverTheWorld) {
    testing::GameFixture g(false);
    g.h.world().resource_mut<HudFlags>().inventory_open = true;
    g.h.step(3);
    std::optional<engine::Entity> cell;
    for (auto [e, slot] : g.h.world().query<engine::Entity, const slots::InvSlot>())
        if (slot.index == 7) cell = e;
    ASSERT_TRUE(cell);
    const auto& r = g.h.world().get<engine::ui::ComputedNode>(*cell)->rect;
    g.h.headless().input().move_cursor({r.x + r.w / 2, r.y + r.h / 2});
    g.h.step(2);
    EXPECT_TRUE(g.h.world().resource<UiHovered>().value);
    g.h.headless().input().move_cursor({900, 500});
    g.h.step(2);
    EXPECT_FALSE(g.h.world().resource<UiHovered>().value);
}

// Overlapping windows under the real pointer, connected so that every request is seen.
struct Overlap : testing::GameFixture {
    Overlap() {
        testing::insert_mob_assets(w());
        auto& data = w().resource_mut<state::PlayerData>();
        data.inventory = shared::inventory::Inventory::create(15, 5);
        data.inventory->slots[0] = shared::inventory::ItemStack::create("Bread", 5).value();
        data.equipment = {{"Head", "Helmet_Copper_01"}};
        data.dirty = true;
    }
    engine::World& w() { return h.world(); }
    engine::ui::Rect rect(engine::Entity e) { return w().get<engine::ui::ComputedNode>(e)->rect; }
    // Opens one window kind by its flag and lets it spawn, fill and lay out above the others.
    void open(bool HudFlags::*flag) {
        w().resource_mut<HudFlags>().*flag = true;
        h.step(3);
    }
    std::optional<engine::Entity> window(windows::WindowKind kind) {
        for (auto [e, win] : w().query<engine::Entity, const windows::GameWindow>())
            if (win.kind == kind) return e;
        return std::nullopt;
    }
    template <class C, class F>
    std::optional<engine::Entity> first(F&& pred) {
        for (auto [e, c] : w().query<engine::Entity, const C>())
            if (pred(c)) return e;
        return std::nullopt;
    }
    std::optional<engine::Entity> equip(shared::equipment::EquipSlot slot) {
        return first<slots::EquipSlotButton>(
            [&](const slots::EquipSlotButton& b) { return b.slot == std::uint8_t(slot); });
    }
    // Moves window `win` so that the centre of its node `inner` lies on `target`.
    void move_window(engine::Entity win, engine::Entity inner, glm::vec2 target) {
        const auto r = rect(inner), wr = rect(win);
        auto& node = *w().get_mut<engine::ui::Node>(win);
        node.left = engine::ui::Val::px(target.x - (r.x + r.w / 2 - wr.x));
        node.top = engine::ui::Val::px(target.y - (r.y + r.h / 2 - wr.y));
        h.step(2);
    }
    void press(glm::vec2 p, engine::MouseButton button = engine::MouseButton::Left) {
        h.headless().input().move_cursor(p);
        h.headless().input().press_mouse(button);
        h.step();
        h.headless().input().release_mouse(button);
        h.step();
    }
    static glm::vec2 centre(engine::ui::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // Every request that reached the server within a short wait.
    std::vector<shared::proto::ClientMessage> requests() {
        std::vector<shared::proto::ClientMessage> out;
        while (auto m = received(std::chrono::milliseconds(150)))
            out.push_back(*m);
        return out;
    }
};

// Only the topmost window under the pointer gets it: the catalogue over the player window.
TEST(HudPointer, TheCatalogueHidesThePlayerWindowBeneath) {
    Overlap g;
    g.open(&HudFlags::player_open);
    g.open(&HudFlags::admin_open);
    const auto feet = g.equip(shared::equipment::EquipSlot::Feet);
    const auto card = g.first<admin::MobCard>(
        [](const admin::MobCard& c) { return c.kind == shared::proto::MobKind::Skeleton; });
    ASSERT_TRUE(feet && card);
    const auto admin = g.window(windows::WindowKind::Admin);
    ASSERT_TRUE(admin);
    g.move_window(*admin, *card, Overlap::centre(g.rect(*feet)));
    ASSERT_TRUE(g.rect(*card).contains(Overlap::centre(g.rect(*feet))));

    g.w().resource_mut<HeldItem>() = {shared::inventory::ItemStack::create("Bread", 5).value(),
                                      HeldSource{HeldSource::Inventory{0}}};
    g.press(Overlap::centre(g.rect(*feet)), engine::MouseButton::Right);
    g.press(Overlap::centre(g.rect(*feet)));
    EXPECT_EQ(g.requests(), std::vector<shared::proto::ClientMessage>{})
        << "neither the hidden Feet slot nor the catalogue card sends an item request";
    EXPECT_EQ(g.w().resource<admin::AdminState>().selected, shared::proto::MobKind::Skeleton);
    EXPECT_TRUE(g.w().resource<HeldItem>().source) << "the bread is still held";
}

// The inventory dragged over the player window: one click picks the bread up, and the hidden
// Head slot neither puts it down nor shows its tooltip through the inventory's title bar.
TEST(HudPointer, TheInventoryHidesThePlayerWindowBeneath) {
    Overlap g;
    g.open(&HudFlags::player_open);
    g.open(&HudFlags::inventory_open);
    const auto head = g.equip(shared::equipment::EquipSlot::Head);
    const auto bread =
        g.first<slots::InvSlot>([](const slots::InvSlot& s) { return s.index == 0; });
    const auto inventory = g.window(windows::WindowKind::Inventory);
    ASSERT_TRUE(head && bread && inventory);
    const glm::vec2 over_head = Overlap::centre(g.rect(*head));

    // The inventory's title bar over the Head slot: no tooltip of the helmet beneath.
    std::optional<engine::Entity> bar;
    for (auto [e, handle] : g.w().query<engine::Entity, const windows::DragHandle>())
        if (handle.window == *inventory) bar = e;
    ASSERT_TRUE(bar);
    g.move_window(*inventory, *bar, over_head);
    g.h.headless().input().move_cursor(over_head);
    g.h.step(2);
    const auto tip = g.first<slots::TooltipRoot>([](const slots::TooltipRoot&) { return true; });
    ASSERT_TRUE(tip);
    EXPECT_EQ(g.w().get<engine::ui::Node>(*tip)->display, engine::ui::Display::None);

    // The bread cell over the Head slot: picked up, and nothing sent.
    g.move_window(*inventory, *bread, over_head);
    g.press(over_head);
    const HeldItem& held = g.w().resource<HeldItem>();
    ASSERT_TRUE(held.source);
    EXPECT_EQ(*held.source, HeldSource{HeldSource::Inventory{0}});
    EXPECT_EQ(g.requests(), std::vector<shared::proto::ClientMessage>{});
}

} // namespace
} // namespace client::ui::hud
