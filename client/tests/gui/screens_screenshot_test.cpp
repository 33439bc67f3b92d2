// Each pre-game screen drawn on a real window (Xvfb in tests), saved under build/artifacts/
// and checked at a few pixels: the screen background, a standard button, a text field.
// The buttons checked lie away from the window's centre, where Xvfb's pointer rests (a button
// there is drawn hovered, as it should be).

#include "support/client_harness.hpp"

#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/startup.hpp"
#include "state/session.hpp"
#include "ui/screens/characters.hpp"
#include "ui/widgets/components.hpp"
#include "ui/widgets/palette.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace client::ui::screens {
namespace {

using client::testing::artifact_dir;
using client::testing::describe;
using client::testing::near;

using state::AppState;

// Walks one app through the screens that come before the game, saving a picture of each and
// sampling the plain fill of its background, a button and sometimes a field. A test requests a
// state and steps frames, then looks widgets up by their text, since the entities belong to the
// screen being shown. The session is shared by the screens, so what one step writes there is still
// present on the next until it is cleared.
constexpr int colour_tolerance = 3;

class ScreenShots : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = client::testing::open_game_window(app, dir.path());
        if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.app);
    }
    void TearDown() override {
        // The window is null when SetUp skipped, and this still runs then.
        if (window) engine::ui::release_ui_gpu(app.world());
    }

    // Requests the state and runs two frames, so that widgets can be looked up as soon as it
    // returns.
    void go(AppState s) {
        app.world().resource_mut<engine::NextState<AppState>>().set(s);
        window->step(2);
    }
    // Saves the screen as `name`.png and checks its background and one widget of each kind.
    void shoot(const std::string& name, std::optional<engine::Entity> button,
               std::optional<engine::Entity> field = std::nullopt) {
        // One more frame is drawn so that the capture includes changes made since the last step.
        window->step();
        const engine::Screenshot shot = window->capture();
        // A failure here returns from shoot alone; the calling test goes on to its next screen.
        ASSERT_GT(shot.width, 0u);
        EXPECT_TRUE(
            engine::write_png((artifact_dir() / ("screen_" + name + ".png")).string(), shot));
        EXPECT_TRUE(near(shot.pixel(3, 3), widgets::screen_background, colour_tolerance))
            << name << ": " << describe(shot.pixel(3, 3));
        auto at = [&](engine::Entity e, float dx, float dy) {
            const auto r = app.world().get<engine::ui::ComputedNode>(e)->rect;
            return shot.pixel(static_cast<std::uint32_t>(r.x + dx),
                              static_cast<std::uint32_t>(r.y + dy));
        };
        // An absent button is passed over without a failure, so a label that no longer matches
        // drops this check silently.
        if (button) {
            EXPECT_TRUE(near(at(*button, 12, 8), widgets::button_idle, colour_tolerance))
                << name << " button: " << describe(at(*button, 12, 8));
        }
        if (field) {
            EXPECT_TRUE(near(at(*field, 6, 6), widgets::field_background, colour_tolerance))
                << name << " field: " << describe(at(*field, 6, 6));
        }
    }
    std::optional<engine::Entity> clickable(std::string_view text) {
        return testing::find_clickable(app.world(), text);
    }

    testing::TempDir dir;
    engine::App app;
    std::unique_ptr<engine::WindowedApp> window;
};

TEST_F(ScreenShots, EveryPreGameScreen) {
    window->step(2);
    shoot("intro", clickable("Quit Game"));

    go(AppState::JoinServer);
    // The field is found by the hint text it shows while nothing has been typed.
    shoot("join", clickable("Back"), clickable("server ip (e.g. 127.0.0.1)"));

    auto& session = app.world().resource_mut<state::Session>();
    session.server = "127.0.0.1:25000";
    session.notice = "Connecting...";
    go(AppState::Login);
    shoot("login", clickable("Back"), clickable("account name"));

    go(AppState::Characters);
    {
        // The list is filled in after the screen has opened, and the version is raised along with
        // it. The notice set for the login screen is cleared here.
        auto& s = app.world().resource_mut<state::Session>();
        s.characters = {{"Bo", "Warrior", 7}, {"Cy", "Warrior", 1}};
        // Index 0 is Bo, so his row must be drawn pressed and Cy's idle.
        s.selected = 0;
        s.list_version += 1;
        s.notice.clear();
    }
    window->step(2);
    // The label is made from the entry: name, class in brackets and level, with two spaces between
    // the parts.
    const auto selected = clickable("Bo  [Warrior]  Lv 7");
    ASSERT_TRUE(selected);
    // Cy's row is passed because shoot expects the idle colour, which the selected row does not
    // have.
    shoot("characters", clickable("Cy  [Warrior]  Lv 1"));
    {
        // The capture inside shoot is local to it, so the selected row needs one of its own.
        const engine::Screenshot shot = window->capture();
        const auto r = app.world().get<engine::ui::ComputedNode>(*selected)->rect;
        const auto p =
            shot.pixel(static_cast<std::uint32_t>(r.x + 4), static_cast<std::uint32_t>(r.y + 10));
        EXPECT_TRUE(near(p, widgets::button_pressed, colour_tolerance))
            << "selected row: " << describe(p);
    }

    go(AppState::CreateCharacter);
    shoot("create", clickable("Back"), clickable("character name"));

    go(AppState::Settings);
    shoot("settings", clickable("Back"));
}

} // namespace
} // namespace client::ui::screens
