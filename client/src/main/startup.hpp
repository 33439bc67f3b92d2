#pragma once
// Start-up: assembles the game on an app and runs it.
//
// What: `main` reads the options, finds the asset root and runs the app that `build_app`
// assembles: default plugins with the primary window, the `AppState` machine, the core
// resources, the screens, world, HUD and effects plugins, the two network systems chained and
// the frame limiter last. Not: any shutdown work; nothing is sent or saved on exit.
// Use: tests build the same app headless with `build_app(app, {.headless = true, ...})` and step
// it through `engine::HeadlessApp`.

#include "engine/app/app.hpp"
#include "state/options.hpp"

#include <filesystem>

namespace client {

struct StartupConfig {
    // The options file (read at start; screens write it back when the player saves).
    std::filesystem::path options_file{};
    // Folder the assets load from.
    std::filesystem::path asset_root{};
    // Run on a virtual window (tests, benchmarks).
    bool headless = false;
};

// Where the app looks for its pieces when started normally.
StartupConfig default_config();

// Adds everything the game consists of to `app`, with `options` as loaded.
void build_app(engine::App& app, const StartupConfig& config, state::Options options);
// Loads the options file named in `config`, then as above.
void build_app(engine::App& app, const StartupConfig& config);

// The program: builds the app and runs its frame loop until it exits.
void main();

} // namespace client
