/*
 * Runs an app's frames on demand on an SDL backend, for callers that step and capture themselves.
 * Once a frame reports the end, the shared exit flag stops both stepping and capturing.
 */
#include "engine/platform/windowed_app.hpp"

#include "engine/platform/frame_runner.hpp"
#include "engine/platform/window_plugin.hpp"

namespace engine {

WindowedApp::Opened WindowedApp::open(App& app) {
    const std::optional<Entity> primary = primary_window(app.world());
    // Default window settings apply unless exactly one primary window exists.
    const Window wanted = primary ? *app.world().get<Window>(*primary) : Window{};
    SdlOpenResult opened = SdlBackend::open(wanted);
    if (!opened.backend) return {nullptr, opened.error};
    return {std::unique_ptr<WindowedApp>(new WindowedApp(app, std::move(opened.backend))), {}};
}

WindowedApp::WindowedApp(App& app, std::unique_ptr<SdlBackend> backend)
    : app_(app), backend_(std::move(backend)) {}

void WindowedApp::step(int frames) {
    for (int i = 0; i < frames && !exited_; ++i)
        exited_ = !run_one_frame(app_, *backend_);
}

Screenshot WindowedApp::capture() {
    Screenshot shot;
    // After the exit no frame runs, and the screenshot stays default-constructed.
    if (!exited_) exited_ = !run_one_frame(app_, *backend_, &shot);
    return shot;
}

bool WindowedApp::save_frame(const std::string& path) {
    return write_png(path, capture());
}

} // namespace engine
