/*
 * Checks the window description built from the options: a fixed title, size and scale, with
 * fullscreen and vsync choosing the window mode and the present mode.
 */
#include "main/window_settings.hpp"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(WindowSettings, TitleCarriesTheBuildNumberAndNothingElse) {
    EXPECT_EQ(window_title(), "BrimlowGame (build 33)");
    EXPECT_EQ(primary_window({}).title, "BrimlowGame (build 33)");
}

TEST(WindowSettings, FollowTheOptions) {
    struct Case {
        bool fullscreen;
        bool vsync;
        engine::WindowMode mode;
        engine::PresentMode present;
    };
    // All four combinations are listed to show that the two options act independently: fullscreen
    // changes only the mode, vsync only the present mode.
    const Case cases[] = {
        {false, false, engine::WindowMode::Windowed, engine::PresentMode::AutoNoVsync},
        {false, true, engine::WindowMode::Windowed, engine::PresentMode::AutoVsync},
        {true, false, engine::WindowMode::BorderlessFullscreen, engine::PresentMode::AutoNoVsync},
        {true, true, engine::WindowMode::BorderlessFullscreen, engine::PresentMode::AutoVsync},
    };
    for (const Case& c : cases) {
        state::Options options;
        options.fullscreen = c.fullscreen;
        options.vsync = c.vsync;
        const engine::Window w = primary_window(options);
        EXPECT_EQ(w.mode, c.mode);
        EXPECT_EQ(w.present_mode, c.present);
        EXPECT_EQ(w.resolution.physical_width, 1920u);
        EXPECT_EQ(w.resolution.physical_height, 1080u);
        EXPECT_EQ(w.scale_factor(), 1.0f);
        // The factor of 1 checked above has to hold without an override, so both are tested.
        EXPECT_FALSE(w.resolution.scale_factor_override.has_value());
    }
}

} // namespace
} // namespace client
