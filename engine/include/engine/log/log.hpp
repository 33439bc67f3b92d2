#pragma once
// Logging: one line per event, with a level and the module that wrote it.
//
// What it does: filters lines by level (and per module) and writes the ones that pass to the
// log sink. What it does not: format arguments for you; build the text, then hand it over.
//
//   engine::log::warn("assets", "textures/water.png: not a regular file");
//   if (engine::log::enabled(engine::log::Level::Debug, "net"))
//       engine::log::debug("net", costly_description());
//
// Levels from the most to the least severe: error, warn, info, debug, trace.

#include <cstdint>
#include <string_view>

namespace engine::log {

enum class Level : std::uint8_t { Error, Warn, Info, Debug, Trace };

// True when a line of `level` from `module` passes the filter.
bool enabled(Level level, std::string_view module);

// Writes one line for `module` when it passes the filter.
void write(Level level, std::string_view module, std::string_view message);

inline void error(std::string_view module, std::string_view message) {
    write(Level::Error, module, message);
}
inline void warn(std::string_view module, std::string_view message) {
    write(Level::Warn, module, message);
}
inline void info(std::string_view module, std::string_view message) {
    write(Level::Info, module, message);
}
inline void debug(std::string_view module, std::string_view message) {
    write(Level::Debug, module, message);
}
inline void trace(std::string_view module, std::string_view message) {
    write(Level::Trace, module, message);
}

} // namespace engine::log
