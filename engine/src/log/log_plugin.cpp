/*
 * Sets the log filter from an environment variable when the plugin is built; an unset variable
 * counts as empty text, and malformed text falls back to a default Filter.
 */
#include "engine/log/log_plugin.hpp"

#include "engine/log/filter.hpp"
#include "engine/log/log.hpp"

#include <cstdlib>
#include <string>

namespace engine {

void install_log_filter(std::optional<std::string_view> text) {
    log::FilterParse parsed = log::parse_filter(text.value_or(std::string_view{}));
    log::set_filter(parsed.filter.value_or(log::Filter{}));
    // `text` has a value here, since absent text is parsed as empty and that cannot fail.
    if (!parsed.filter)
        log::warn("log", std::string(log_filter_variable) + "=\"" + std::string(*text) +
                             "\" is malformed (" + parsed.error + "); logging at " +
                             std::string(log::level_name(log::Filter{}.level)));
}

void LogPlugin::build(App&) const {
    const char* value = std::getenv(log_filter_variable);
    install_log_filter(value ? std::optional<std::string_view>(value) : std::nullopt);
}

} // namespace engine
