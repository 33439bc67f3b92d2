#pragma once
// What the client's display tests share: the whole game on a real window, the build's
// artifacts folder, and colour checks on captured pixels.

#include "engine/core/color.hpp"
#include "engine/platform/windowed_app.hpp"
#include "main/startup.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

namespace client::testing {

// The build's artifact folder, created on demand.
inline std::filesystem::path artifact_dir() {
    std::error_code ec;
    std::filesystem::create_directories(BRIMLOW_ARTIFACT_DIR, ec);
    return BRIMLOW_ARTIFACT_DIR;
}

// Assembles the game on `app` as start-up does (default options, options file in `dir`, the
// build's assets, a fixed 60 Hz clock) and opens it on a real window; the result's app is null,
// with the reason in its error, when there is no display.
inline engine::WindowedApp::Opened open_game_window(engine::App& app,
                                                    const std::filesystem::path& dir) {
    build_app(app, {.options_file = dir / "options.json", .asset_root = BRIMLOW_TEST_ASSET_DIR},
              state::Options{});
    app.set_time_step(1.0 / 60.0);
    return engine::WindowedApp::open(app);
}

// True when every colour channel of `got` is within `tol` of `want` in 8-bit steps.
inline bool near(glm::u8vec4 got, engine::Color want, int tol) {
    const float w[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(got[i]) - static_cast<int>(w[i] * 255.0f + 0.5f)) > tol)
            return false;
    }
    return true;
}

// "r,g,b" of a pixel, for failure messages.
inline std::string describe(glm::u8vec4 p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

} // namespace client::testing
