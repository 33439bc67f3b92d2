#pragma once

#include "engine/platform/backend.hpp"
#include "engine/platform/input_state.hpp"

#include <functional>
#include <span>

namespace engine {

// Draws the frame into the backend's window: a UI pass, the 3D renderer, a screenshot.
using RenderHook = std::function<void()>;

// First step of a frame: forgets the last frame's just-pressed sets and messages, polls the
// backend and applies the events to the input state and the window.
void poll_frame_input(WindowBackend& backend, FrameInput& input, Window& window);

// Last step of a frame, after the update: pushes the window changes systems made, runs the
// render hooks in order and presents. Render hooks run only on a backend with GL.
void finish_frame(WindowBackend& backend, const Window& window,
                  std::span<const RenderHook> render_hooks);

} // namespace engine
