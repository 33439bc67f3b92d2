#include "ui/hud/mod.hpp"

#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/hud_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/ui_hovered.hpp"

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

} // namespace
} // namespace client::ui::hud
