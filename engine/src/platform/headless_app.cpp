/*
 * Drives an App frame by frame on a headless backend; once a frame reports an exit, further steps
 * do nothing.
 */
#include "engine/platform/headless_app.hpp"

#include "engine/platform/frame_runner.hpp"

namespace engine {

HeadlessApp::HeadlessApp(App& app, std::uint32_t physical_width, std::uint32_t physical_height,
                         float scale)
    : app_(app), backend_(physical_width, physical_height, scale) {}

void HeadlessApp::step(int frames) {
    for (int i = 0; i < frames && !exited_; ++i)
        exited_ = !run_one_frame(app_, backend_);
}

} // namespace engine
