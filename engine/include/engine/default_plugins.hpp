#pragma once
// The default plugin group: everything an app needs to open a window, read input, load assets,
// draw a 3D scene with a UI over it and play skeletal animation.
//
// What it adds, in order: LogPlugin (the log filter from BRIMLOW_LOG), WindowPlugin (the primary
// window), InputPlugin, AssetPlugin (with the asset root), RenderPlugin, UiPlugin (fonts from the
// same root), ScenePlugin, AnimationPlugin.
// What it does not: add game state, cameras or anything the app draws, or play sound.
//
//   App app;
//   app.add_plugin(DefaultPlugins{.primary_window = window, .asset_root = "assets"});
//   app.run();                          // opens the window, loops until AppExit
//
// With `headless` set, run() drives the same frames on a virtual window without a display
// (nothing is drawn); tests usually step such an app through `HeadlessApp` instead.

#include "engine/app/app.hpp"
#include "engine/platform/window.hpp"

#include <filesystem>

namespace engine {

struct DefaultPlugins {
    // The window the app opens.
    Window primary_window{};
    // Folder assets and fonts load from; relative to the working directory when relative;
    // empty means the folder "assets" beside the executable.
    std::filesystem::path asset_root{};
    // Run on a virtual window instead of an SDL window.
    bool headless = false;

    void build(App& app) const;
};

// The frame loop on a virtual window of the primary window's size: steps frames until AppExit.
AppExit run_headless(App& app);

} // namespace engine
