/*
 * Turns filter text such as "warn,net=debug" into a default level plus levels for single modules,
 * and looks up the level that applies to a module. The text is read item by item; the first bad
 * item ends the parse with an error text and no filter.
 */
#include "engine/log/filter.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::log {
namespace {

// Indexed by the numeric value of Level: parse_level casts an index to a Level and level_name goes
// the other way, so the order here must match the enum.
constexpr std::array<std::string_view, 5> names = {"error", "warn", "info", "debug", "trace"};

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds only `a`, so `b` must already be lower case, as the entries of `names` are. The size check
// comes first because std::equal takes the length from `a` alone.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == y; });
}

FilterParse malformed(std::string why) {
    return FilterParse{std::nullopt, std::move(why)};
}

} // namespace

Level Filter::level_of(std::string_view module) const {
    for (const ModuleLevel& m : modules)
        if (m.module == module) return m.level;
    return level;
}

// A greater Level is a more verbose one: a default of warn with net=debug gives debug.
Level Filter::most_verbose() const {
    Level most = level;
    for (const ModuleLevel& m : modules)
        most = std::max(most, m.level);
    return most;
}

std::optional<Level> parse_level(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (same_ignoring_case(name, names[i])) return static_cast<Level>(i);
    return std::nullopt;
}

std::string_view level_name(Level level) {
    return names[static_cast<std::size_t>(level)];
}

FilterParse parse_filter(std::string_view text) {
    Filter filter;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        // Without a comma the item was the whole rest, so the text is emptied to end the loop.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Empty items are skipped, so empty text gives the default filter and "info,,net=debug,"
        // still parses.
        if (item.empty()) continue;

        const std::size_t eq = item.find('=');
        // The split is at the first "=", so "a=b=debug" has the level text "b=debug" and is
        // refused.
        const std::string_view level_text = trim(eq == item.npos ? item : item.substr(eq + 1));
        const std::optional<Level> level = parse_level(level_text);
        if (!level) return malformed("unknown level \"" + std::string(level_text) + "\"");
        if (eq == item.npos) {
            filter.level = *level;
            continue;
        }
        const std::string_view module = trim(item.substr(0, eq));
        if (module.empty())
            return malformed("no module before \"=\" in \"" + std::string(item) + "\"");
        const bool bad_name = std::any_of(module.begin(), module.end(), [](char c) {
            return !std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' &&
                   c != '.' && c != ':';
        });
        if (bad_name) return malformed("bad module name \"" + std::string(module) + "\"");
        auto same = [&](const ModuleLevel& m) { return m.module == module; };
        // A repeated module keeps one entry with its last level: "net=info,net=trace" leaves
        // trace. level_of returns the first match, so a second entry would never be reached.
        if (auto it = std::find_if(filter.modules.begin(), filter.modules.end(), same);
            it != filter.modules.end())
            it->level = *level;
        else
            filter.modules.push_back(ModuleLevel{std::string(module), *level});
    }
    return FilterParse{std::move(filter), {}};
}

} // namespace engine::log
