/*
 * Sends real X input to an SDL window and checks what the engine's input state makes of it. A
 * throwaway X server starts first and DISPLAY is pointed at it; then the window opens there,
 * xdotool types and clicks, and the polled events are collected and applied in one go. DISPLAY
 * must be set before the window opens, and the server must outlive the window. The declaration
 * order in the test gives the latter, as locals are destroyed in reverse.
 */
#include "engine/platform/input_state.hpp"
#include "engine/platform/sdl_backend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace engine;

// A private X server for this test, so that windows of tests running in parallel on the
// shared display cannot take the pointer or the focus. DISPLAY points at it while it lives.
struct PrivateDisplay {
    pid_t pid = -1;
    std::string old_display;

    // With -displayfd the server picks a free display number itself and writes it to the pipe with
    // a newline, so the blocking read also waits for startup. A failure leaves pid at -1, which
    // ok() reports.
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = -1;
        // Our copy of the write end must be closed before reading; otherwise a server that dies
        // without writing would leave the read waiting for an end of file that never comes.
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            return;
        }
        if (const char* d = std::getenv("DISPLAY")) old_display = d;
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~PrivateDisplay() { stop(); }
    bool ok() const { return pid > 0; }
    void stop() {
        // A repeated call returns here because pid is -1 by then, so the destructor may follow an
        // earlier stop().
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
        if (old_display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", old_display.c_str(), 1);
    }
};

// Real X key and mouse events (xdotool) through SDL into the engine's input state.
TEST(PlatformKeyboard, RealKeyEventsBecomeLogicalKeysAndText) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    Window window;
    window.title = "platform keyboard test";
    window.resolution.physical_width = 300;
    window.resolution.physical_height = 200;
    auto opened = SdlBackend::open(window);
    ASSERT_TRUE(opened.backend) << opened.error;
    SdlBackend& b = *opened.backend;

    InputEvents events;
    // Gives the window at least 50 ms to appear, since xdotool finds it by its title.
    for (int i = 0; i < 10; ++i) {
        b.poll_events(events);
        b.present();
        SDL_Delay(5);
    }
    const int rc =
        std::system("id=$(xdotool search --name 'platform keyboard test' | head -n1) && "
                    "xdotool windowfocus --sync \"$id\" && xdotool type --delay 10 'a b:A' && "
                    "xdotool key BackSpace && "
                    "xdotool mousemove --window \"$id\" 30 40 click 1");
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 40; ++i) {
        b.poll_events(events);
        SDL_Delay(5);
    }
    FrameInput input;
    apply_input_events(events, input, window);

    std::string typed;
    std::vector<NamedKey> named;
    for (const KeyboardInput& k : input.keyboard) {
        // Releases are skipped so that a keystroke counts once. Shift is left out below because
        // xdotool presses it itself to type ':' and 'A'.
        if (k.state != ButtonState::Pressed) continue;
        if (k.logical_key.is_character())
            typed += k.logical_key.text;
        else if (!k.logical_key.is(NamedKey::Shift))
            named.push_back(k.logical_key.named);
    }
    EXPECT_EQ(typed, "ab:A"); // shifted text, and the space typed nothing
    EXPECT_EQ(named, (std::vector<NamedKey>{NamedKey::Space, NamedKey::Backspace}));
    EXPECT_TRUE(input.keys.just_pressed(KeyCode::Semicolon)); // ':' is on the ';' key
    // The key went down and up within this one batch, so it is no longer held.
    EXPECT_FALSE(input.keys.pressed(KeyCode::A));
    EXPECT_EQ(window.cursor_position(), glm::vec2(30.0f, 40.0f));
    EXPECT_TRUE(input.mouse_buttons.just_pressed(MouseButton::Left));
}

} // namespace
