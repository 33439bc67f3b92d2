#include "ui/hud/mod.hpp"

#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/hud_fixture.hpp"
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

} // namespace
} // namespace client::ui::hud
