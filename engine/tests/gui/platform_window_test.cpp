/*
 * Drives the SDL window backend directly, without an app. One test checks the GL context, the
 * pixel read-back and a PNG round trip; the other changes the present mode, title and mode of a
 * live window. Both open a window from a Window description and pump events before comparing.
 * apply_window carries changes from the description to the real window, and pump brings the
 * window's events back into the description.
 */
#include "engine/platform/input_state.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/sdl_backend.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;

// Polls the backend a few times so that the window's own events (size, focus) arrive.
void pump(SdlBackend& b, FrameInput& input, Window& window) {
    // Each round starts a new input frame with an empty event list, while window keeps what all
    // three rounds reported.
    for (int i = 0; i < 3; ++i) {
        InputEvents events;
        begin_input_frame(input);
        b.poll_events(events);
        apply_input_events(events, input, window);
    }
}

TEST(PlatformWindow, OpensGlCoreContextClearsAndCaptures) {
    Window window;
    window.title = "platform test";
    window.resolution.physical_width = 320;
    window.resolution.physical_height = 240;
    auto opened = SdlBackend::open(window);
    ASSERT_TRUE(opened.backend) << opened.error;
    SdlBackend& b = *opened.backend;
    FrameInput input;
    pump(b, input, window);

    // epoxy gives the version as 10 * major + minor, so 33 stands for OpenGL 3.3.
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(window.resolution.physical_width, 320u);
    EXPECT_EQ(window.resolution.physical_height, 240u);
    EXPECT_EQ(b.live_title(), "platform test");

    // Left half red, right half blue: checks both colour and row/column orientation.
    glViewport(0, 0, 320, 240);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With the scissor test on, glClear touches only the rectangle, so the second colour replaces
    // one quarter and leaves the other three red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(160, 0, 160, 120); // bottom-right quarter in GL's bottom-up rows
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const Screenshot shot = read_framebuffer(320, 240);
    // Screenshot rows count from the top. Row 230 of 240 is GL row 9, inside the blue rows 0 to
    // 119, while row 10 is GL row 229 and stays red.
    EXPECT_EQ(shot.pixel(10, 10), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(shot.pixel(300, 10), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(shot.pixel(300, 230), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(shot.pixel(10, 230), glm::u8vec4(255, 0, 0, 255));

    const auto path = std::filesystem::temp_directory_path() / "platform_window_test.png";
    ASSERT_TRUE(write_png(path.string(), shot));
    b.present();
    const auto back = read_png(path.string());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 320u);
    EXPECT_EQ(back->pixel(300, 230), glm::u8vec4(0, 0, 255, 255));
    std::filesystem::remove(path);
}

TEST(PlatformWindow, ChangesModeTitleAndPresentModeWhileRunning) {
    Window window;
    window.resolution.physical_width = 320;
    window.resolution.physical_height = 240;
    auto opened = SdlBackend::open(window);
    ASSERT_TRUE(opened.backend) << opened.error;
    SdlBackend& b = *opened.backend;
    FrameInput input;
    pump(b, input, window);

    window.present_mode = PresentMode::AutoNoVsync;
    window.title = "renamed";
    b.apply_window(window);
    // Some drivers (Xvfb's GLX) offer no swap control; the request must still be harmless.
    if (b.present_mode_taken()) {
        EXPECT_EQ(b.swap_interval(), 0);
    }
    EXPECT_EQ(b.live_title(), "renamed");

    window.present_mode = PresentMode::AutoVsync;
    b.apply_window(window);
    if (b.present_mode_taken()) {
        // Nonzero covers both of SDL's synchronised settings, 1 for plain vsync and -1 for
        // adaptive.
        EXPECT_NE(b.swap_interval(), 0);
    }

    window.mode = WindowMode::BorderlessFullscreen;
    b.apply_window(window);
    // Lets the events of the mode change come in before the live mode is read.
    pump(b, input, window);
    EXPECT_EQ(b.live_mode(), WindowMode::BorderlessFullscreen);
    glClear(GL_COLOR_BUFFER_BIT);
    b.present();

    window.mode = WindowMode::Windowed;
    b.apply_window(window);
    pump(b, input, window);
    EXPECT_EQ(b.live_mode(), WindowMode::Windowed);
    b.present();
}

} // namespace
