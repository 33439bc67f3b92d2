#pragma once
// The log plugin: installs the log filter from the environment variable BRIMLOW_LOG when the
// app is built, first in the default plugin group so that every later plugin logs through it.
//
// What it does: `BRIMLOW_LOG=debug`, `BRIMLOW_LOG=render=debug,net=trace` or
// `BRIMLOW_LOG=warn,render=debug` (grammar in filter.hpp); unset or empty means info for every
// module. A malformed value installs that default and logs one warning saying why.
// What it does not: add systems or resources, or change where lines go.
//
//   app.add_plugin(LogPlugin{});   // DefaultPlugins does this

#include "engine/app/app.hpp"

#include <optional>
#include <string_view>

namespace engine {

// The environment variable the log filter is read from.
inline constexpr const char* log_filter_variable = "BRIMLOW_LOG";

struct LogPlugin {
    void build(App& app) const;
};

// Installs the filter `text` describes (absent: the default); on a malformed text installs the
// default and logs one warning. LogPlugin calls it with the variable's value.
void install_log_filter(std::optional<std::string_view> text);

} // namespace engine
