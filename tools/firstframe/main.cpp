// firstframe: opens a bare window with a GL 3.3 core context, clears it, presents one frame
// and prints how long that took from process start (kernel start time) and from main().
// The baseline against which the game's own start-up is compared. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/firstframe/firstframe

#include "engine/platform/input_state.hpp"
#include "engine/platform/sdl_backend.hpp"
#include "process_clock.hpp"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

using firstframe::process_start_seconds;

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

    firstframe::print_first_frame("first frame", main_start, started);
    return 0;
}
