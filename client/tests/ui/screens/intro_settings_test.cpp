// Title and settings screens, button colours and the one-shot firing of buttons.

#include "support/client_harness.hpp"

#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "state/options.hpp"
#include "ui/screens/notice.hpp"
#include "ui/screens/settings.hpp"
#include "ui/widgets/components.hpp"
#include "ui/widgets/palette.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace client::ui::screens {
namespace {

using state::AppState;
using testing::ClientHarness;
using testing::TempDir;

// Binary mode keeps line endings as they are on disk, so the result can be compared byte for byte.
// A file that can't be opened yields an empty string.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tells how many menu screens exist at once: one on a pre-game screen, none in the game, and two
// if an old screen outlived a state change.
std::size_t count_roots(ClientHarness& c) {
    std::size_t n = 0;
    for (auto [root] : c.world().query<const widgets::MenuRoot>()) {
        (void)root;
        ++n;
    }
    return n;
}

TEST(TitleScreen, ShowsItsButtonsAndNavigates) {
    TempDir dir;
    ClientHarness c(dir.path());
    EXPECT_EQ(c.state(), AppState::Intro);
    for (const char* t : {"BrimlowGame", "Join Server", "Settings", "Quit Game"})
        EXPECT_TRUE(c.find_text(t)) << t;

    c.tap(engine::KeyCode::Enter);
    c.step();
    EXPECT_EQ(c.state(), AppState::Intro) << "Enter does nothing on the title screen";

    // click_text reports whether the caption was found, so the assertion stops the test here
    // instead of letting later checks fail for a less clear reason.
    ASSERT_TRUE(c.click_text("Join Server"));
    EXPECT_EQ(c.state(), AppState::JoinServer);
    EXPECT_EQ(count_roots(c), 1u) << "the title screen is gone in the same state change";
    EXPECT_FALSE(c.find_text("Quit Game"));

    ASSERT_TRUE(c.click_text("Back"));
    EXPECT_EQ(c.state(), AppState::Intro);
    ASSERT_TRUE(c.click_text("Quit Game"));
    EXPECT_TRUE(c.headless().exited());
}

TEST(MenuButtons, ColoursFollowThePointer) {
    TempDir dir;
    ClientHarness c(dir.path());
    ASSERT_TRUE(c.click_text("Settings"));
    c.step();
    const engine::Entity b = *c.clickable("-");
    EXPECT_EQ(c.background(b), widgets::button_idle);
    // The rectangle is copied, so it stays usable across the steps below. A point 5 px in from its
    // corner is enough to hover the button.
    const auto r = c.world().get<engine::ui::ComputedNode>(b)->rect;
    c.headless().input().move_cursor({r.x + 5, r.y + 5});
    c.step();
    EXPECT_EQ(c.background(b), widgets::button_hovered);
    c.headless().input().press_mouse(engine::MouseButton::Left);
    c.step();
    EXPECT_EQ(c.background(b), widgets::button_pressed);
    c.headless().input().release_mouse(engine::MouseButton::Left);
    // Release and move reach the same frame, so the button goes straight from pressed to idle.
    // Releasing without the move would leave the pointer over it.
    c.headless().input().move_cursor({2, 2});
    c.step();
    EXPECT_EQ(c.background(b), widgets::button_idle);
}

TEST(SettingsScreen, OpenedFromTitleReturnsThere) {
    TempDir dir;
    ClientHarness c(dir.path());
    ASSERT_TRUE(c.click_text("Settings"));
    EXPECT_EQ(c.state(), AppState::Settings);
    for (const char* t :
         {"Settings", "Fullscreen: Off", "VSync: Off", "Frame Limit: 240", "-", "+", "Back"})
        EXPECT_TRUE(c.find_text(t)) << t;
    ASSERT_TRUE(c.click_text("Back"));
    EXPECT_EQ(c.state(), AppState::Intro);
    // Visiting the screen must not create the options file; it is written only after a change.
    EXPECT_FALSE(std::filesystem::exists(c.options_file())) << "nothing changed, nothing saved";
}

TEST(SettingsScreen, TogglesSaveAndApplyToTheWindow) {
    TempDir dir;
    ClientHarness c(dir.path());
    ASSERT_TRUE(c.click_text("Settings"));
    // Captions carry the current value, so each click has to name the state it is leaving:
    // "Fullscreen: Off" here, "Fullscreen: On" to switch back.
    ASSERT_TRUE(c.click_text("Fullscreen: Off"));
    ASSERT_TRUE(c.click_text("VSync: Off"));
    c.step();
    EXPECT_TRUE(c.find_text("Fullscreen: On"));
    EXPECT_TRUE(c.find_text("VSync: On"));
    const auto win = engine::primary_window(c.world());
    ASSERT_TRUE(win);
    const auto& w = *c.world().get<engine::Window>(*win);
    EXPECT_EQ(w.mode, engine::WindowMode::BorderlessFullscreen);
    EXPECT_EQ(w.present_mode, engine::PresentMode::AutoVsync);
    // Read back from disk while the settings screen is still open, which shows that a toggle saves
    // at once and doesn't wait for "Back".
    const state::Options saved = state::Options::load(c.options_file());
    EXPECT_TRUE(saved.fullscreen);
    EXPECT_TRUE(saved.vsync);

    ASSERT_TRUE(c.click_text("Fullscreen: On"));
    EXPECT_EQ(c.world().get<engine::Window>(*win)->mode, engine::WindowMode::Windowed);
    EXPECT_FALSE(state::Options::load(c.options_file()).fullscreen);
}

TEST(SettingsScreen, FrameLimitSteps) {
    struct Case {
        std::uint32_t start;
        std::uint32_t down;
        std::uint32_t up;
    };
    // Steps are 10 wide, and each direction guards only its own end. Down stops at 30, so 5 gives
    // 30, but 1000 gives 990 although that is above the upper limit. Up stops at 360, so 351 gives
    // 360 and not 361, but 5 gives 15 although that is below the lower limit. The last row is the
    // largest 32-bit value: a plain addition of 10 would wrap round to 9, yet the result must be
    // 360.
    const Case cases[] = {
        {240, 230, 250},  {30, 30, 40}, {360, 350, 360}, {5, 30, 15},
        {1000, 990, 360}, {0, 30, 10},  {351, 341, 360}, {4294967295u, 4294967285u, 360}};
    for (const Case& k : cases) {
        EXPECT_EQ(settings::frame_limit_down(k.start), k.down) << k.start;
        EXPECT_EQ(settings::frame_limit_up(k.start), k.up) << k.start;
    }
}

TEST(SettingsScreen, HeldPlusFiresOnceAndTheFileFollows) {
    TempDir dir;
    ClientHarness c(dir.path());
    ASSERT_TRUE(c.click_text("Settings"));
    const engine::Entity plus = *c.clickable("+");
    const auto r = c.world().get<engine::ui::ComputedNode>(plus)->rect;
    c.headless().input().move_cursor({r.x + r.w / 2, r.y + r.h / 2});
    c.headless().input().press_mouse(engine::MouseButton::Left);
    // The button is held for six frames. Firing on each of them would raise the limit from 240 to
    // 300; a single firing gives 250.
    c.step(6);
    c.headless().input().release_mouse(engine::MouseButton::Left);
    c.step(2);
    EXPECT_EQ(c.world().resource<state::Options>().frame_limit, 250u);
    EXPECT_TRUE(c.find_text("Frame Limit: 250"));
    // The whole text is compared, so key order, the two-space indent and the absence of a final
    // newline are all fixed by this test.
    EXPECT_EQ(read_file(c.options_file()),
              "{\n  \"fullscreen\": false,\n  \"vsync\": false,\n  \"frame_limit\": 250,\n"
              "  \"remember_name\": false,\n  \"saved_name\": \"\"\n}");
    // Two separate clicks count twice, 250 to 240 to 230, and the file has the last value.
    ASSERT_TRUE(c.click_text("-"));
    ASSERT_TRUE(c.click_text("-"));
    EXPECT_EQ(state::Options::load(c.options_file()).frame_limit, 230u);
}

TEST(SettingsScreen, BackReturnsToTheGameWhenOpenedFromIt) {
    TempDir dir;
    ClientHarness c(dir.path());
    // The return state is set by hand before the switch because "Back" reads it to pick its
    // destination; opened from the title, the same button leads to Intro.
    c.world().resource_mut<state::SettingsReturn>().state = AppState::Game;
    c.world().resource_mut<engine::NextState<AppState>>().set(AppState::Settings);
    c.step(2);
    ASSERT_TRUE(c.click_text("Back"));
    EXPECT_EQ(c.state(), AppState::Game);
    EXPECT_EQ(count_roots(c), 0u) << "no pre-game screen in the game";
}

} // namespace
} // namespace client::ui::screens
