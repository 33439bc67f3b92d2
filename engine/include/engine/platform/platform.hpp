#pragma once

// Platform: the window, its input and the frame loop's edges.
//
// What it does: opens the primary window (SDL2 with an OpenGL 3.3 core context, or a headless
// virtual window for tests) behind one interface, `WindowBackend`; turns the backend's events
// into input state (`ButtonInput<KeyCode>` by physical key, `ButtonInput<MouseButton>`) and
// per-frame messages (`KeyboardInput` with the logical key and typed text, `MouseWheel`);
// keeps the `Window` description (title, size, scale factor, mode, present mode, cursor) in
// step with the live window both ways; and captures the framebuffer as a PNG.
//
// What it does not: draw anything (the UI and 3D renderer draw in render hooks), own the
// frame clock, or decide what a key means to the game.
//
// How to use it: add `WindowPlugin{window}` and `InputPlugin{}` to the App; `app.run()` then
// opens the window and loops: events applied, `app.update()`, window changes applied, render
// hooks (`add_render_hook`), present; until an `AppExit` (closing the window writes one).
// Systems read `ButtonInput<KeyCode>`, `ButtonInput<MouseButton>`, the `KeyboardInput` and
// `MouseWheel` messages and the `Window` with `PrimaryWindow`. Tests use `HeadlessApp`:
// inject keys, text, cursor moves, clicks and wheel turns, then step frames; `WindowedApp`
// steps frames on a real window and captures them as PNG pictures. Without an App,
// `poll_frame_input` and `finish_frame` are the same two edges of a frame. Cursor positions are
// physical pixels from the top-left corner; `Window::cursor_position()` gives logical pixels
// (physical / scale factor, the override when set) and none while the cursor is outside the window.

#include "engine/platform/backend.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/frame_loop.hpp"
#include "engine/platform/frame_runner.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/headless_backend.hpp"
#include "engine/platform/input_event.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "engine/platform/mouse_wheel.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/sdl_backend.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"
