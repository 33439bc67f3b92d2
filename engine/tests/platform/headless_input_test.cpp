/*
 * Drives the input path with no real window: a test queues events on a HeadlessBackend, runs a
 * frame, and checks the FrameInput and Window that come out. Rig keeps one FrameInput and one
 * Window for all its frames, so held keys carry over while just-pressed flags and message lists
 * last a single frame. The cursor test polls and applies by hand because it needs its own scale
 * factor. The last test goes the other way, pushing Window changes to the backend and counting how
 * many it acts on.
 */
#include "engine/platform/frame_loop.hpp"
#include "engine/platform/headless_backend.hpp"
#include "engine/platform/input_state.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// One frame as the runner does it: new frame, poll, apply.
struct Rig {
    // These numbers are the limits the motion test probes: x = 800 and y = 600 are already
    // outside.
    HeadlessBackend backend{800, 600};
    FrameInput input;
    Window window;

    void frame() { poll_frame_input(backend, input, window); }
};

TEST(HeadlessInput, FirstFrameReportsSizeAndFocus) {
    Rig r;
    r.frame();
    EXPECT_EQ(r.window.resolution.physical_width, 800u);
    EXPECT_EQ(r.window.resolution.physical_height, 600u);
    EXPECT_TRUE(r.window.focused);
    // No value, rather than (0, 0), until a move is queued.
    EXPECT_FALSE(r.window.cursor_position().has_value());
}

TEST(HeadlessInput, KeyStateAndMessagesAcrossFrames) {
    Rig r;
    r.frame();
    r.backend.press_key(KeyCode::W);
    r.frame();
    EXPECT_TRUE(r.input.keys.just_pressed(KeyCode::W));
    ASSERT_EQ(r.input.keyboard.size(), 1u);
    // press_key is given only a code, so the lower-case character has to be derived from it.
    EXPECT_EQ(r.input.keyboard[0].logical_key, Key::character("w"));
    EXPECT_FALSE(r.input.keyboard[0].repeat);

    r.backend.repeat_key(KeyCode::W);
    r.frame();
    EXPECT_TRUE(r.input.keys.pressed(KeyCode::W));
    // A repeat adds a message but no new press edge, so code that acts on just_pressed runs once
    // per hold.
    EXPECT_FALSE(r.input.keys.just_pressed(KeyCode::W));
    ASSERT_EQ(r.input.keyboard.size(), 1u);
    EXPECT_TRUE(r.input.keyboard[0].repeat);
    EXPECT_EQ(r.input.keyboard[0].state, ButtonState::Pressed);

    r.frame(); // no events: messages gone, key still held
    EXPECT_TRUE(r.input.keyboard.empty());
    EXPECT_TRUE(r.input.keys.pressed(KeyCode::W));

    r.backend.release_key(KeyCode::W);
    r.frame();
    EXPECT_TRUE(r.input.keys.just_released(KeyCode::W));
    ASSERT_EQ(r.input.keyboard.size(), 1u);
    EXPECT_EQ(r.input.keyboard[0].state, ButtonState::Released);
}

TEST(HeadlessInput, TypedTextGivesLogicalKeys) {
    Rig r;
    // The last character takes more than one byte in UTF-8, so the text must be split by character
    // and not by byte.
    r.backend.type_text("a b:é");
    r.frame();
    std::vector<Key> pressed;
    // Presses and releases share one list; keeping the presses alone leaves the typing order to
    // compare.
    for (const auto& k : r.input.keyboard)
        if (k.state == ButtonState::Pressed) pressed.push_back(k.logical_key);
    const std::vector<Key> want{Key::character("a"), Key::from_named(NamedKey::Space),
                                Key::character("b"), Key::character(":"), Key::character("é")};
    EXPECT_EQ(pressed, want);
    EXPECT_EQ(r.input.keyboard.size(), 10u); // each press has its release
    // Press and release fall in the same frame, and the release edge is still reported.
    EXPECT_TRUE(r.input.keys.just_released(KeyCode::Space));
}

TEST(HeadlessInput, NamedKeysAreNamed) {
    struct Case {
        KeyCode code;
        NamedKey named;
    };
    for (const Case c :
         {Case{KeyCode::Backspace, NamedKey::Backspace}, Case{KeyCode::Enter, NamedKey::Enter},
          Case{KeyCode::Escape, NamedKey::Escape}, Case{KeyCode::Tab, NamedKey::Tab},
          Case{KeyCode::ArrowUp, NamedKey::ArrowUp}, Case{KeyCode::F1, NamedKey::F1},
          Case{KeyCode::F12, NamedKey::F12}}) {
        // Prints the code's number, since the loop alone would not tell which row failed.
        EXPECT_TRUE(default_logical_key(c.code).is(c.named)) << static_cast<int>(c.code);
    }
    EXPECT_EQ(default_logical_key(KeyCode::Digit7), Key::character("7"));
}

TEST(HeadlessInput, CursorPhysicalLogicalAndLeave) {
    HeadlessBackend backend(1000, 800, 2.0f);
    FrameInput input;
    Window window;
    InputEvents events;
    backend.move_cursor({300.0f, 100.0f});
    backend.poll_events(events);
    apply_input_events(events, input, window);
    ASSERT_TRUE(window.physical_cursor_position.has_value());
    EXPECT_EQ(*window.physical_cursor_position, glm::vec2(300.0f, 100.0f));
    // The display scale is 2, so 300 / 2 = 150 and 100 / 2 = 50.
    EXPECT_EQ(*window.cursor_position(), glm::vec2(150.0f, 50.0f));
    EXPECT_FLOAT_EQ(window.width(), 500.0f);

    window.resolution.scale_factor_override = 4.0f; // the override wins over the display
    // No event is polled in between: the logical position is worked out on request from the stored
    // physical one, here 300 / 4 = 75.
    EXPECT_EQ(*window.cursor_position(), glm::vec2(75.0f, 25.0f));

    // Without this the earlier move could be applied a second time along with the leave.
    events.clear();
    backend.leave_window();
    backend.poll_events(events);
    apply_input_events(events, input, window);
    EXPECT_FALSE(window.cursor_position().has_value());
}

// The inside is half-open: x from 0 up to but not including 800, y likewise below 600.
TEST(HeadlessInput, MotionOutsideTheWindowIsNone) {
    Rig r;
    r.frame();
    for (glm::vec2 p :
         {glm::vec2(-1.0f, 10.0f), glm::vec2(800.0f, 10.0f), glm::vec2(10.0f, 600.0f)}) {
        // Gives the window a position to lose; both moves land in one frame and the later one
        // decides.
        r.backend.move_cursor({10.0f, 10.0f});
        r.backend.move_cursor(p);
        r.frame();
        EXPECT_FALSE(r.window.cursor_position().has_value()) << p.x << "," << p.y;
    }
    // The last pixel in the corner still counts as inside.
    r.backend.move_cursor({799.0f, 599.0f});
    r.frame();
    EXPECT_TRUE(r.window.cursor_position().has_value());
}

TEST(HeadlessInput, MouseButtonsWheelAndClose) {
    Rig r;
    r.backend.press_mouse(MouseButton::Left);
    r.backend.scroll(0.0f, 1.0f);
    r.backend.scroll(0.0f, -2.5f, MouseScrollUnit::Pixel);
    r.frame();
    EXPECT_TRUE(r.input.mouse_buttons.just_pressed(MouseButton::Left));
    ASSERT_EQ(r.input.wheel.size(), 2u);
    // Each scroll stays a message of its own with its unit, since lines and pixels cannot be added
    // up.
    EXPECT_EQ(r.input.wheel[1], (MouseWheel{MouseScrollUnit::Pixel, 0.0f, -2.5f}));
    EXPECT_FALSE(r.input.close_requested);

    r.frame();
    EXPECT_TRUE(r.input.mouse_buttons.pressed(MouseButton::Left));
    EXPECT_FALSE(r.input.mouse_buttons.just_pressed(MouseButton::Left));
    EXPECT_TRUE(r.input.wheel.empty());

    r.backend.release_mouse(MouseButton::Left);
    r.backend.request_close();
    r.frame();
    EXPECT_TRUE(r.input.mouse_buttons.just_released(MouseButton::Left));
    EXPECT_TRUE(r.input.close_requested);
}

// No release_key is queued here: losing focus must itself end the hold, or D would stay pressed
// with no key-up to clear it.
TEST(HeadlessInput, FocusLossReleasesHeldKeys) {
    Rig r;
    r.backend.press_key(KeyCode::D);
    r.frame();
    r.backend.set_focus(false);
    r.frame();
    EXPECT_FALSE(r.window.focused);
    EXPECT_FALSE(r.input.keys.pressed(KeyCode::D));
    EXPECT_TRUE(r.input.keys.just_released(KeyCode::D));
}

TEST(HeadlessWindow, AppliesOnlyChanges) {
    Rig r;
    // Fills r.window from the backend first, so the apply below finds no difference and the count
    // stays 0.
    r.frame();
    r.backend.apply_window(r.window);
    EXPECT_EQ(r.backend.apply_count(), 0);
    r.window.title = "Other";
    r.backend.apply_window(r.window);
    // The same window again: the first call already took the title, so this one must not count.
    r.backend.apply_window(r.window);
    EXPECT_EQ(r.backend.apply_count(), 1);
    EXPECT_EQ(r.backend.applied().title, "Other");

    r.window.mode = WindowMode::BorderlessFullscreen;
    r.window.present_mode = PresentMode::AutoNoVsync;
    r.backend.apply_window(r.window);
    // Two fields changed but the count rises by one: it counts applies that found a difference,
    // not fields.
    EXPECT_EQ(r.backend.apply_count(), 2);
    EXPECT_EQ(r.backend.applied().mode, WindowMode::BorderlessFullscreen);
    EXPECT_EQ(r.backend.applied().present_mode, PresentMode::AutoNoVsync);

    // A size the backend reports itself is not pushed back as a request.
    r.backend.resize(640, 480);
    // The frame must come before the apply, as it copies 640 by 480 into r.window; with the old
    // 800 by 600 still there, the apply would see a difference.
    r.frame();
    r.backend.apply_window(r.window);
    EXPECT_EQ(r.backend.apply_count(), 2);
    EXPECT_EQ(r.window.resolution.physical_width, 640u);
}

} // namespace
