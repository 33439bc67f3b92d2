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

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace client::ui::screens {
namespace {

using state::AppState;

// The build's artifact folder, created on demand.
std::filesystem::path artifact_dir() {
    std::error_code ec;
    std::filesystem::create_directories(BRIMLOW_ARTIFACT_DIR, ec);
    return BRIMLOW_ARTIFACT_DIR;
}

bool near(glm::u8vec4 got, engine::Color want, int tol = 3) {
    const float w[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(got[i]) - static_cast<int>(w[i] * 255.0f + 0.5f)) > tol)
            return false;
    }
    return true;
}

std::string describe(glm::u8vec4 p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class ScreenShots : public ::testing::Test {
protected:
    void SetUp() override {
        build_app(
            app,
            {.options_file = dir.path() / "options.json", .asset_root = BRIMLOW_TEST_ASSET_DIR},
            state::Options{});
        app.set_time_step(1.0 / 60.0);
        auto opened = engine::WindowedApp::open(app);
        if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.app);
    }
    void TearDown() override {
        if (window) engine::ui::release_ui_gpu(app.world());
    }

    void go(AppState s) {
        app.world().resource_mut<engine::NextState<AppState>>().set(s);
        window->step(2);
    }
    // Saves the screen as `name`.png and checks its background and one widget of each kind.
    void shoot(const std::string& name, std::optional<engine::Entity> button,
               std::optional<engine::Entity> field = std::nullopt) {
        window->step();
        const engine::Screenshot shot = window->capture();
        ASSERT_GT(shot.width, 0u);
        EXPECT_TRUE(
            engine::write_png((artifact_dir() / ("screen_" + name + ".png")).string(), shot));
        EXPECT_TRUE(near(shot.pixel(3, 3), widgets::screen_background))
            << name << ": " << describe(shot.pixel(3, 3));
        auto at = [&](engine::Entity e, float dx, float dy) {
            const auto r = app.world().get<engine::ui::ComputedNode>(e)->rect;
            return shot.pixel(static_cast<std::uint32_t>(r.x + dx),
                              static_cast<std::uint32_t>(r.y + dy));
        };
        if (button) {
            EXPECT_TRUE(near(at(*button, 12, 8), widgets::button_idle))
                << name << " button: " << describe(at(*button, 12, 8));
        }
        if (field) {
            EXPECT_TRUE(near(at(*field, 6, 6), widgets::field_background))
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
    shoot("join", clickable("Back"), clickable("server ip (e.g. 127.0.0.1)"));

    auto& session = app.world().resource_mut<state::Session>();
    session.server = "127.0.0.1:25000";
    session.notice = "Connecting...";
    go(AppState::Login);
    shoot("login", clickable("Back"), clickable("account name"));

    go(AppState::Characters);
    {
        auto& s = app.world().resource_mut<state::Session>();
        s.characters = {{"Bo", "Warrior", 7}, {"Cy", "Warrior", 1}};
        s.selected = 0;
        s.list_version += 1;
        s.notice.clear();
    }
    window->step(2);
    const auto selected = clickable("Bo  [Warrior]  Lv 7");
    ASSERT_TRUE(selected);
    shoot("characters", clickable("Cy  [Warrior]  Lv 1"));
    {
        const engine::Screenshot shot = window->capture();
        const auto r = app.world().get<engine::ui::ComputedNode>(*selected)->rect;
        const auto p =
            shot.pixel(static_cast<std::uint32_t>(r.x + 4), static_cast<std::uint32_t>(r.y + 10));
        EXPECT_TRUE(near(p, widgets::button_pressed)) << "selected row: " << describe(p);
    }

    go(AppState::CreateCharacter);
    shoot("create", clickable("Back"), clickable("character name"));

    go(AppState::Settings);
    shoot("settings", clickable("Back"));
}

} // namespace
} // namespace client::ui::screens
