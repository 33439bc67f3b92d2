/*
 * Runs the default plugin set in two ways: opened as a window whose pixels are captured, and
 * headless through App::run until a system writes an exit message. Both tests fill in the window's
 * size before adding the plugins, since the description goes in with them.
 */
#include "engine/default_plugins.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Ends the app on its third frame.
void exit_after_three(World& w) {
    // A reference to a counter that persists between calls, so the increment carries over to the
    // next frame.
    int& frames = w.local<int>();
    if (++frames == 3) w.write_message(AppExit::success());
}

TEST(DefaultPlugins, WithoutACameraTheWindowShowsTheClearColour) {
    App app;
    Window window;
    window.resolution.physical_width = 160;
    window.resolution.physical_height = 90;
    app.add_plugin(DefaultPlugins{.primary_window = window, .asset_root = "no-such-folder"});
    app.insert_resource(ClearColor{Color::srgb(1.0f, 0.0f, 0.0f)});
    auto opened = WindowedApp::open(app);
    ASSERT_TRUE(opened.app) << opened.error;
    const Screenshot first = opened.app->capture();
    // A second frame too: the back buffer of a swapped frame holds nothing defined.
    const Screenshot second = opened.app->capture();
    for (const Screenshot* shot : {&first, &second}) {
        // Points near opposite corners of the 160x90 window must both be red, so the clear has to
        // cover the whole surface.
        EXPECT_EQ(shot->pixel(5, 5), glm::u8vec4(255, 0, 0, 255));
        EXPECT_EQ(shot->pixel(150, 80), glm::u8vec4(255, 0, 0, 255));
    }
}

TEST(DefaultPlugins, HeadlessRunsFramesUntilExitWithoutADisplayWindow) {
    App app;
    Window window;
    window.resolution.physical_width = 640;
    window.resolution.physical_height = 360;
    app.add_plugin(DefaultPlugins{.primary_window = window, .headless = true});
    app.add_systems(Update, exit_after_three);
    EXPECT_TRUE(app.run().is_success());
    // The frame that writes the exit message is counted too.
    EXPECT_EQ(app.frame_count(), 3u);
    // The UI sees the virtual window's size.
    EXPECT_EQ(app.world().resource<ui::UiViewport>().logical_size, glm::vec2(640.0f, 360.0f));
}

} // namespace
