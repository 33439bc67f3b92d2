#pragma once

#include "engine/app/app.hpp"
#include "engine/platform/backend.hpp"
#include "engine/platform/screenshot.hpp"

#include <functional>
#include <vector>

namespace engine {

// Draws from the world after each update, on the thread that owns the GL context.
using WorldRenderHook = std::function<void(World&)>;

// Render hooks in the order they run each frame (e.g. 3D pass, UI pass, screenshot).
struct RenderHooks {
    std::vector<WorldRenderHook> hooks;
};

// Appends a render hook; hooks run after the update, in the order added, then the frame is
// presented.
void add_render_hook(App& app, WorldRenderHook hook);

// Applies one frame's backend events to the world: input resources (just-sets cleared
// first), `KeyboardInput` and `MouseWheel` messages, the primary `Window` (cursor, focus,
// size; written only when something differs) and an `AppExit` when the window asks to close.
void feed_input(World& world, const InputEvents& events);

// One frame in the fixed order: events applied, app.update(), window changes applied,
// render hooks, present. With `capture`, the finished picture is read back just before the
// present. False once the app has asked to exit (nothing is drawn then).
bool run_one_frame(App& app, WindowBackend& backend, Screenshot* capture = nullptr);

// The frame loop on a real window: opens the primary `Window` with SDL2 and runs frames until
// the app exits. An error exit (code 1) if the window cannot be opened.
AppExit run_sdl(App& app);

} // namespace engine
