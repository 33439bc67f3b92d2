#pragma once

#include "engine/platform/input_event.hpp"
#include "engine/platform/window.hpp"

namespace engine {

// The one interface both window backends (SDL2, headless) offer the frame runner.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Moves every event that arrived since the last call onto the end of `out`. The first
    // poll after opening reports the window's real size and focus.
    virtual void poll_events(InputEvents& out) = 0;

    // Brings the live window in line with `wanted` (title, size, mode, present mode); only
    // what a system changed since the last call is touched, so sizes reported by the backend
    // itself (fullscreen, user resize) are not pushed back.
    virtual void apply_window(const Window& wanted) = 0;

    // Shows the frame drawn so far (swaps buffers); nothing for a backend without GL.
    virtual void present() = 0;

    // True if a GL context is current and drawing is possible.
    virtual bool has_gl() const = 0;
};

} // namespace engine
