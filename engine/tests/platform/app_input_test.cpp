/*
 * Runs an App without a real window and checks how input and window state reach its systems. Each
 * test queues input on a HeadlessApp and then steps it; two systems run in the update and note
 * what they find in the Seen resource. Since they add their entries once per frame, the position
 * in a vector is the step in which the value was seen. Other tests go the opposite way, from a
 * changed Window component to the live window, or from a close request to the app's exit.
 */
#include "engine/platform/button_input.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "engine/platform/mouse_wheel.hpp"
#include "engine/platform/window_plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// What the systems under test saw, frame by frame.
struct Seen {
    std::vector<bool> w_just_pressed;
    std::vector<bool> w_held;
    std::string typed;
    float wheel = 0.0f;
    std::vector<std::optional<glm::vec2>> cursor;
    int window_changes = 0;
};

void watch_keys(World& w) {
    auto& seen = w.resource_mut<Seen>();
    const auto& keys = w.resource<ButtonInput<KeyCode>>();
    seen.w_just_pressed.push_back(keys.just_pressed(KeyCode::W));
    seen.w_held.push_back(keys.pressed(KeyCode::W));
    // The reader is local to the system and remembers its place between frames, so a message is
    // not counted again in a later step.
    for (const KeyboardInput& k : w.local<MessageReader<KeyboardInput>>().read(w)) {
        // Releases are skipped, or a letter would be added twice. Keys without a character add
        // nothing.
        if (k.state == ButtonState::Pressed && k.logical_key.is_character())
            seen.typed += k.logical_key.text;
    }
    for (const MouseWheel& m : w.local<MessageReader<MouseWheel>>().read(w))
        seen.wheel += m.y;
}

void watch_window(World& w) {
    auto& seen = w.resource_mut<Seen>();
    for (auto [win] : w.query<const Window>(With<PrimaryWindow>{}))
        seen.cursor.push_back(win.cursor_position());
    // Counts frames in which the component was written, so a needless write by the plugins would
    // show up in the total.
    for (auto [win] : w.query<const Window>(Changed<Window>{})) {
        (void)win;
        ++seen.window_changes;
    }
}

struct AppInput : ::testing::Test {
    App app;
    AppInput() {
        app.add_plugins(WindowPlugin{}, InputPlugin{});
        app.init_resource<Seen>();
        app.add_systems(Update, watch_keys, watch_window);
    }
    const Seen& seen() { return app.world().resource<Seen>(); }
};

TEST_F(AppInput, InputReachesSystemsInTheSameFrame) {
    HeadlessApp h(app, 800, 600);
    h.step();
    h.input().press_key(KeyCode::W);
    h.input().type_text("hi");
    h.input().scroll(0.0f, 2.0f);
    h.step();
    h.step();
    h.input().release_key(KeyCode::W);
    h.step();
    EXPECT_EQ(seen().w_just_pressed, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(seen().w_held, (std::vector<bool>{false, true, true, false}));
    // The W press brings its own "w", ahead of the typed text.
    EXPECT_EQ(seen().typed, "whi"); // each message read once
    EXPECT_EQ(seen().wheel, 2.0f);
}

TEST_F(AppInput, CursorOnThePrimaryWindowInLogicalPixels) {
    // With a scale of 2, the physical position (100, 60) becomes (50, 30) in the component.
    HeadlessApp h(app, 800, 600, 2.0f);
    h.step(); // size and focus arrive: one change
    h.input().move_cursor({100.0f, 60.0f});
    h.step();
    h.step(); // nothing new: the window is not rewritten
    h.input().leave_window();
    h.step();
    ASSERT_EQ(seen().cursor.size(), 4u);
    EXPECT_FALSE(seen().cursor[0].has_value());
    EXPECT_EQ(seen().cursor[1], glm::vec2(50.0f, 30.0f));
    EXPECT_EQ(seen().cursor[2], glm::vec2(50.0f, 30.0f));
    EXPECT_FALSE(seen().cursor[3].has_value());
    // One change each for the first step, the move and the leave; the third step adds none.
    EXPECT_EQ(seen().window_changes, 3);
}

void go_fullscreen(World& w) {
    for (auto [win] : w.query<Window>(With<PrimaryWindow>{})) {
        win->mode = WindowMode::BorderlessFullscreen;
        win->present_mode = PresentMode::AutoNoVsync;
        win->title = "changed";
    }
}

TEST_F(AppInput, WindowChangesReachTheLiveWindowAfterTheUpdate) {
    app.add_systems(Update, go_fullscreen);
    HeadlessApp h(app, 800, 600);
    // One step is enough: changes made by a system are applied at the end of the same step.
    h.step();
    EXPECT_EQ(h.input().applied().mode, WindowMode::BorderlessFullscreen);
    EXPECT_EQ(h.input().applied().present_mode, PresentMode::AutoNoVsync);
    EXPECT_EQ(h.input().applied().title, "changed");
}

TEST_F(AppInput, ClosingTheWindowEndsTheApp) {
    HeadlessApp h(app, 800, 600);
    h.step();
    h.input().request_close();
    // Five steps are asked for, but the app exits in the first of them, so the frame count ends at
    // 1 + 1 = 2.
    h.step(5);
    EXPECT_TRUE(h.exited());
    ASSERT_TRUE(app.exit_requested().has_value());
    EXPECT_TRUE(app.exit_requested()->is_success());
    EXPECT_EQ(app.frame_count(), 2u);
}

// The lookup answers only when exactly one window carries the marker; with two it returns nothing
// and does not pick one.
TEST(PrimaryWindow, NoneWhenAbsentOrAmbiguous) {
    World w;
    EXPECT_FALSE(primary_window(w).has_value());
    const Entity a = w.spawn(Window{}, PrimaryWindow{});
    EXPECT_EQ(primary_window(w), a);
    w.spawn(Window{}, PrimaryWindow{});
    EXPECT_FALSE(primary_window(w).has_value());
}

} // namespace
