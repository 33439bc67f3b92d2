// firstframe-game: starts the game as the executable does (options, asset root, the whole app),
// draws its first frame (the title screen) on a real window and prints how long that took from
// process start and from main(), to compare with `firstframe`'s bare window. Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/firstframe/firstframe-game

#include "engine/platform/windowed_app.hpp"
#include "main/startup.hpp"
#include "process_clock.hpp"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

int main() {
    const auto main_start = std::chrono::steady_clock::now();
    const double started = firstframe::process_start_seconds();

    auto options = client::state::Options::load(client::state::options_file_name);
    const client::StartupConfig config = client::default_config();
    engine::App app;
    client::build_app(app, config, std::move(options));
    auto opened = engine::WindowedApp::open(app);
    if (!opened.app) {
        std::fprintf(stderr, "firstframe-game: %s\n", opened.error.c_str());
        return 1;
    }
    opened.app->step();
    glFinish();

    firstframe::print_first_frame("game first frame", main_start, started);
    return 0;
}
