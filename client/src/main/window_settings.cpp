/*
 * Translates the options into window settings and derives the title from the program version.
 */
#include "main/window_settings.hpp"

namespace client {

std::string_view build_number() {
    // For "0.0.33" the last dot is at index 3, so the view starts at 4 and gives "33". Without a
    // dot, `npos + 1` wraps to 0 and the whole version is returned.
    return program_version.substr(program_version.rfind('.') + 1);
}

std::string window_title() {
    std::string title = "BrimlowGame (build ";
    title += build_number();
    title += ")";
    return title;
}

engine::Window primary_window(const state::Options& options) {
    engine::Window window;
    window.title = window_title();
    window.resolution.physical_width = 1920;
    window.resolution.physical_height = 1080;
    window.resolution.base_scale_factor = 1.0f;
    window.resolution.scale_factor_override.reset();
    window.present_mode =
        options.vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
    window.mode = options.fullscreen ? engine::WindowMode::BorderlessFullscreen
                                     : engine::WindowMode::Windowed;
    return window;
}

} // namespace client
