#pragma once
// Logging: one line per event, with a level and the module that wrote it.
//
// What it does: filters lines by level (and per module) and writes the ones that pass to the
// log sink, stderr unless a test set another, as one line each:
//   2025-01-31 18:04:05.123 WARN  assets: textures/water.png: not a regular file
// Safe from any thread. A line that does not pass costs a level compare (a lock and a scan of
// the module rules when some module logs more verbosely than the rest), never an allocation.
// What it does not: format arguments for you; build the text, then hand it over (behind
// `enabled` when it is costly). The filter comes from `LogPlugin` (log_plugin.hpp); until one
// is installed, info and more severe lines pass.
//
//   engine::log::warn("assets", "textures/water.png: not a regular file");
//   if (engine::log::enabled(engine::log::Level::Debug, "net"))
//       engine::log::debug("net", costly_description());
//
// Levels from the most to the least severe: error, warn, info, debug, trace.

#include <cstdint>
#include <functional>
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

struct Filter;

// Installs `filter` for every thread.
void set_filter(const Filter& filter);
// The installed filter.
Filter current_filter();

// Receives each passing line, formatted, without its newline; called under the log's lock, one
// line at a time, so it must not log itself.
using Sink = std::function<void(std::string_view line)>;
// Sends lines to `sink` instead of stderr (tests capture lines with it); an empty sink restores
// stderr.
void set_sink(Sink sink);

} // namespace engine::log
