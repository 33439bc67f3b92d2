// firstframe: opens a bare window with a GL 3.3 core context, clears it, presents one frame
// and prints how long that took from process start (kernel start time) and from main().
// The baseline against which the game's own start-up is compared. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/firstframe/firstframe

#include "engine/platform/input_state.hpp"
#include "engine/platform/sdl_backend.hpp"

#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Seconds since boot on the boot clock.
double boot_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This process's start, in seconds since boot (clock-tick resolution); negative if unknown.
double process_start_seconds() {
    std::ifstream f("/proc/self/stat");
    std::string line;
    if (!std::getline(f, line)) return -1.0;
    // The command name may hold spaces; fields resume after its closing parenthesis.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Field 22 (starttime) is the 20th after the name.
    for (int i = 0; i < 20 && rest >> field; ++i) {
    }
    if (!rest) return -1.0;
    return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main() {
    const auto main_start = std::chrono::steady_clock::now();
    const double started = process_start_seconds();

    engine::Window window;
    window.title = "firstframe";
    window.resolution.physical_width = 1920;
    window.resolution.physical_height = 1080;
    auto opened = engine::SdlBackend::open(window);
    if (!opened.backend) {
        std::fprintf(stderr, "firstframe: %s\n", opened.error.c_str());
        return 1;
    }
    engine::InputEvents events;
    engine::FrameInput input;
    opened.backend->poll_events(events);
    engine::apply_input_events(events, input, window);
    glViewport(0, 0, static_cast<GLsizei>(window.resolution.physical_width),
               static_cast<GLsizei>(window.resolution.physical_height));
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    opened.backend->present();
    glFinish();

    const double now = boot_seconds();
    const double from_main =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - main_start).count();
    std::printf("first frame: %.1f ms after main()", from_main * 1e3);
    if (started >= 0.0) std::printf(", %.0f ms after process start", (now - started) * 1e3);
    std::printf("\n");
    return 0;
}
