#pragma once

#include "engine/app/app.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/sdl_backend.hpp"

#include <memory>
#include <string>

namespace engine {

// Test and developer harness: drives an app (with `WindowPlugin`) frame by frame on a real
// SDL window, and captures what a player would see. Needs a display (Xvfb in tests).
//
//   App app; app.add_plugins(WindowPlugin{w}, InputPlugin{}, UiPlugin{});
//   auto opened = WindowedApp::open(app);
//   Screenshot shot = opened.app->capture();  // runs one frame, reads it back
//   write_png("screen.png", shot);
class WindowedApp {
public:
    struct Opened;

    // Opens the app's primary window; the error text when it cannot be opened.
    static Opened open(App& app);

    // Runs `frames` frames; stops early once the app exits.
    void step(int frames = 1);
    // Runs one frame and returns its finished picture (empty if the app has exited).
    Screenshot capture();
    // Runs one frame and writes its picture to `path` as PNG; false if that failed.
    bool save_frame(const std::string& path);
    // True once the app has asked to exit.
    bool exited() const { return exited_; }
    // The live window.
    SdlBackend& backend() { return *backend_; }

private:
    WindowedApp(App& app, std::unique_ptr<SdlBackend> backend);

    App& app_;
    std::unique_ptr<SdlBackend> backend_;
    bool exited_ = false;
};

struct WindowedApp::Opened {
    std::unique_ptr<WindowedApp> app;
    std::string error;
};

} // namespace engine
