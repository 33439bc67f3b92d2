#include "ui/hud/pause.hpp"

#include "engine/ui/components.hpp"
#include "state/app_state.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/hud_flags.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud::pause {
namespace {

using shared::proto::ClientMessage;
using state::AppState;

struct PauseGame : testing::GameFixture {
    // Sets the pause flag and runs the frame that shows the overlay.
    void pause() {
        h.world().resource_mut<HudFlags>().paused = true;
        h.step(2);
    }
    std::size_t overlays() {
        return h.world().query<engine::Entity>(engine::With<PauseRoot>{}).count();
    }
};

TEST(PauseMenu, OverlayFollowsTheFlagWithFiveButtonsInOrder) {
    PauseGame g;
    EXPECT_EQ(g.overlays(), 0u);
    g.pause();
    ASSERT_EQ(g.overlays(), 1u);
    auto [root] = *g.h.world().query<engine::Entity>(engine::With<PauseRoot>{}).single();
    std::vector<std::string> labels;
    std::vector<PauseAction> actions;
    for (engine::Entity button : g.h.world().children(root)) {
        actions.push_back(*g.h.world().get<PauseAction>(button));
        labels.push_back(g.h.world().get<engine::ui::Text>(g.h.world().children(button)[0])->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Resume", "Characters", "Settings", "Log Out",
                                                "Quit Game"}));
    EXPECT_EQ(actions, (std::vector<PauseAction>{PauseAction::Resume, PauseAction::Characters,
                                                 PauseAction::Settings, PauseAction::LogOut,
                                                 PauseAction::Quit}));
    ASSERT_TRUE(g.h.click_text("Resume"));
    g.h.step();
    EXPECT_FALSE(g.h.world().resource<HudFlags>().paused);
    EXPECT_EQ(g.overlays(), 0u);
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
}

TEST(PauseMenu, CharactersLeavesTheWorld) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Characters"));
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::LeaveWorld{}});
    EXPECT_EQ(g.h.state(), AppState::Characters);
    EXPECT_EQ(g.overlays(), 0u);
}

TEST(PauseMenu, SettingsReturnsToTheGame) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Settings"));
    EXPECT_EQ(g.h.state(), AppState::Settings);
    EXPECT_EQ(g.h.world().resource<state::SettingsReturn>().state, AppState::Game);
    EXPECT_FALSE(g.h.world().resource<HudFlags>().paused);
    ASSERT_TRUE(g.h.click_text("Back"));
    g.h.step();
    EXPECT_EQ(g.h.state(), AppState::Game);
    EXPECT_EQ(g.overlays(), 0u);
}

TEST(PauseMenu, LogOutDisconnectsToTheTitle) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Log Out"));
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Logout{}});
    EXPECT_TRUE(g.conn->wait_closed(std::chrono::seconds(2)));
    g.h.step();
    EXPECT_EQ(g.h.state(), AppState::Intro);
}

TEST(PauseMenu, QuitSendsLogoutOnceAndExits) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Quit Game"));
    EXPECT_TRUE(g.h.app().exit_requested().has_value());
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Logout{}});
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
}

} // namespace
} // namespace client::ui::hud::pause
