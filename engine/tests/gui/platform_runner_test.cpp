/*
 * Runs a windowed app in two ways: App::run, which drives frames by itself until an exit message,
 * and WindowedApp, which the test steps and captures by hand. Both tests add the plugins, register
 * a render hook that clears to a known colour, and compare pixels afterwards. The hooks call GL
 * directly, so they need the window's context to be current when they run.
 */
#include "engine/platform/frame_runner.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;

// Carries the hook's results out as a resource, so that they can be read after run() returns.
struct Captured {
    Screenshot shot;
    int frames_drawn = 0;
};

// Ends the app on its third frame.
void exit_after_three(World& w) {
    int& frames = w.local<int>();
    if (++frames == 3) w.write_message(AppExit::success());
}

TEST(PlatformRunner, RunDrivesFramesAndRenderHooksUntilExit) {
    App app;
    Window window;
    window.title = "runner test";
    window.resolution.physical_width = 200;
    window.resolution.physical_height = 100;
    app.add_plugins(WindowPlugin{window}, InputPlugin{});
    app.init_resource<Captured>();
    app.add_systems(Update, exit_after_three);
    add_render_hook(app, [](World& w) {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        auto& c = w.resource_mut<Captured>();
        // Read inside the hook, while the back buffer still holds the fresh clear; after a swap
        // its content is undefined.
        c.shot = read_framebuffer(200, 100);
        ++c.frames_drawn;
    });

    const AppExit exit = app.run();
    EXPECT_TRUE(exit.is_success());
    const auto& c = app.world().resource<Captured>();
    EXPECT_EQ(c.frames_drawn, 2); // the exiting frame draws nothing
    EXPECT_EQ(c.shot.pixel(100, 50), glm::u8vec4(0, 255, 0, 255));
    // The first poll reported the live size onto the primary window.
    const auto e = primary_window(app.world());
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(app.world().get<Window>(*e)->resolution.physical_width, 200u);
}

TEST(PlatformRunner, WindowedAppCapturesWhatThePlayerSees) {
    App app;
    Window window;
    window.resolution.physical_width = 160;
    window.resolution.physical_height = 120;
    app.add_plugins(WindowPlugin{window}, InputPlugin{});
    add_render_hook(app, [](World&) {
        glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    auto opened = WindowedApp::open(app);
    ASSERT_TRUE(opened.app) << opened.error;
    opened.app->step(2);
    const Screenshot shot = opened.app->capture();
    EXPECT_EQ(shot.width, 160u);
    EXPECT_EQ(shot.pixel(80, 60), glm::u8vec4(255, 255, 0, 255));

    const auto path = std::filesystem::temp_directory_path() / "platform_runner_test.png";
    ASSERT_TRUE(opened.app->save_frame(path.string()));
    const auto back = read_png(path.string());
    ASSERT_TRUE(back.has_value());
    // The last pixel of a 160x120 image, counting from 0, which also shows that the file kept its
    // full size.
    EXPECT_EQ(back->pixel(159, 119), glm::u8vec4(255, 255, 0, 255));
    std::filesystem::remove(path);
    // step(2) makes two frames, capture() and save_frame() one each: 2 + 1 + 1 = 4.
    EXPECT_EQ(app.frame_count(), 4u);
}

} // namespace
