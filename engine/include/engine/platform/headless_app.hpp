#pragma once

#include "engine/app/app.hpp"
#include "engine/platform/headless_backend.hpp"

namespace engine {

// Test harness: drives an app (with `WindowPlugin` and `InputPlugin`) frame by frame on a
// headless virtual window. Inject input through input(), then step(); each step runs the same
// frame as the real loop minus drawing.
//
//   App app; app.add_plugins(WindowPlugin{}, InputPlugin{}, MyPlugin{});
//   HeadlessApp h(app, 1280, 720);
//   h.input().move_cursor({100, 40}); h.input().press_mouse(MouseButton::Left); h.step();
class HeadlessApp {
public:
    // Wraps `app` with a virtual window of the given physical size and display scale.
    HeadlessApp(App& app, std::uint32_t physical_width = 1280, std::uint32_t physical_height = 720,
                float scale = 1.0f);

    // The injection side: queued events reach the app on the next step.
    HeadlessBackend& input() { return backend_; }
    // Runs `frames` frames; stops early once the app exits.
    void step(int frames = 1);
    // True once the app has asked to exit.
    bool exited() const { return exited_; }
    // The app being driven.
    App& app() { return app_; }

private:
    App& app_;
    HeadlessBackend backend_;
    bool exited_ = false;
};

} // namespace engine
