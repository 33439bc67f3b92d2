/*
 * Exercises ButtonInput directly, with clear() standing for the start of a new frame. It forgets
 * what was just pressed or released but keeps what is held, and the tests rely on that to tell a
 * state from an event.
 */
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"

#include <gtest/gtest.h>

namespace {

using engine::ButtonInput;
using engine::KeyCode;

TEST(ButtonInput, PressHoldReleaseAcrossFrames) {
    ButtonInput<KeyCode> in;
    in.press(KeyCode::W);
    EXPECT_TRUE(in.pressed(KeyCode::W));
    EXPECT_TRUE(in.just_pressed(KeyCode::W));

    in.clear();
    in.press(KeyCode::W); // a held key pressed again (repeat) is not a new press
    EXPECT_TRUE(in.pressed(KeyCode::W));
    EXPECT_FALSE(in.just_pressed(KeyCode::W));

    in.clear();
    in.release(KeyCode::W);
    EXPECT_FALSE(in.pressed(KeyCode::W));
    EXPECT_TRUE(in.just_released(KeyCode::W));

    in.clear();
    EXPECT_FALSE(in.just_released(KeyCode::W));
    in.release(KeyCode::W); // releasing what is not held reports nothing
    EXPECT_FALSE(in.just_released(KeyCode::W));
}

// A quick tap must not be lost: the release ends the held state but leaves the press of the same
// frame on record.
TEST(ButtonInput, PressAndReleaseInOneFrameReportsBoth) {
    ButtonInput<KeyCode> in;
    in.press(KeyCode::I);
    in.release(KeyCode::I);
    EXPECT_FALSE(in.pressed(KeyCode::I));
    EXPECT_TRUE(in.just_pressed(KeyCode::I));
    EXPECT_TRUE(in.just_released(KeyCode::I));
}

TEST(ButtonInput, ReleaseAllAndAnyQueries) {
    ButtonInput<KeyCode> in;
    in.press(KeyCode::A);
    in.press(KeyCode::ArrowLeft);
    EXPECT_TRUE(in.any_pressed({KeyCode::D, KeyCode::ArrowLeft}));
    EXPECT_FALSE(in.any_pressed({KeyCode::D, KeyCode::ArrowRight}));
    in.clear();
    // Both held keys are reported as released, just as if each had been let go. reset_all below
    // wipes those reports too.
    in.release_all();
    EXPECT_TRUE(in.get_pressed().empty());
    EXPECT_EQ(in.get_just_released().size(), 2u);
    in.reset_all();
    EXPECT_TRUE(in.get_just_released().empty());
}

} // namespace
