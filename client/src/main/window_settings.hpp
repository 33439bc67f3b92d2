#pragma once
// The primary window as the options ask for it.

#include "engine/platform/window.hpp"
#include "state/options.hpp"

#include <string>
#include <string_view>

namespace client {

inline constexpr std::string_view program_version = "0.0.33";

// The build number: the last dot-separated part of the version.
std::string_view build_number();
// "BrimlowGame (build 33)".
std::string window_title();
// 1920 x 1080 at scale 1, vsync and borderless fullscreen from the options.
engine::Window primary_window(const state::Options& options);

} // namespace client
