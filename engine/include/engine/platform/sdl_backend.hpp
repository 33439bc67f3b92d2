#pragma once

#include "engine/platform/backend.hpp"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class SdlBackend;

// The outcome of opening an SDL window: the backend, or why it could not be opened.
struct SdlOpenResult {
    std::unique_ptr<SdlBackend> backend;
    std::string error;
};

// A real window with an OpenGL 3.3 core context (functions loaded through libepoxy), on SDL2.
// The context is current on the opening thread for the backend's whole life; keep every GL
// call on that thread. Events are translated into the engine's input events: physical keys
// from scancodes, logical keys from keycodes, character text from SDL's text input.
class SdlBackend final : public WindowBackend {
public:
    // Opens the window described by `window` (title, size, mode, present mode) and makes its
    // GL context current.
    static SdlOpenResult open(const Window& window);

    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void poll_events(InputEvents& out) override;
    void apply_window(const Window& wanted) override;
    void present() override;
    bool has_gl() const override { return true; }

    // Drawable size in physical pixels (what glViewport and glReadPixels use).
    std::uint32_t drawable_width() const;
    std::uint32_t drawable_height() const;
    // The swap interval in force: 1 vsync, -1 adaptive vsync, 0 none.
    int swap_interval() const;
    // False if the driver refused the last present mode (no swap control, as on Xvfb's GLX).
    bool present_mode_taken() const;
    // The live window mode, as SDL reports it.
    WindowMode live_mode() const;
    // The live title.
    std::string live_title() const;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
