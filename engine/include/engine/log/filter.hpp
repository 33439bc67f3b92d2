#pragma once
// The log filter: the level that passes for each module, and its text form.
//
// What it does: parses filter texts and answers which lines pass. A text is a comma-separated
// list of items: a bare level ("debug") sets the level of every module without a rule of its
// own, "module=level" ("render=debug") sets one module's. Level names are error, warn, info,
// debug and trace, in any case; module names (letters, digits and "_-.:") match exactly. A later
// item overrides an earlier one for the same module; spaces around names and empty items are
// ignored.
// What it does not: read the environment or install itself (log.hpp, log_plugin.hpp do).
//
//   const auto parsed = engine::log::parse_filter("warn,render=debug");
//   parsed.filter->passes(Level::Debug, "render");   // true
//   parsed.filter->passes(Level::Info, "net");       // false
//   parse_filter("render=loud").error;              // says what is wrong; no filter

#include "engine/log/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

// The level one module logs at.
struct ModuleLevel {
    std::string module;
    Level level = Level::Info;
};

struct Filter {
    // For modules without a rule of their own.
    Level level = Level::Info;
    // At most one rule per module.
    std::vector<ModuleLevel> modules;

    // The least severe level that passes for `module`.
    Level level_of(std::string_view module) const;
    bool passes(Level line, std::string_view module) const { return line <= level_of(module); }
    // The least severe level that passes for any module.
    Level most_verbose() const;
};

// A parsed filter text: the filter, or why the text is malformed.
struct FilterParse {
    std::optional<Filter> filter;
    std::string error;
};

// "error" .. "trace" in any case; nothing for other names.
std::optional<Level> parse_level(std::string_view name);

// The filter a text describes; an empty text gives the default filter (info everywhere).
FilterParse parse_filter(std::string_view text);

// "error", "warn", "info", "debug" or "trace".
std::string_view level_name(Level level);

} // namespace engine::log
