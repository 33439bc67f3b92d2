#pragma once
// User options persisted in "options.json".
//
// What: the five settings the player can change, with the file's strict reader and its exact
// writer. Any problem on reading gives the complete defaults (never a mix); any problem on
// writing is ignored. Not: a general settings store; nothing else is persisted.
// Use: `Options::load()` once at start-up; change fields, then `options.save()`. Both take the
// file path so tests can point them at a temporary folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace client::state {

// The options file, relative to the working directory.
inline constexpr std::string_view options_file_name = "options.json";

struct Options {
    bool fullscreen = false;
    bool vsync = false;
    std::uint32_t frame_limit = 240;
    bool remember_name = false;
    std::string saved_name;

    // Reads the file; the defaults when it is missing, unreadable or not exactly valid.
    static Options load(const std::filesystem::path& file = options_file_name);
    // Replaces the file atomically (a temporary sibling renamed over it); false when it could
    // not, e.g. the file is read-only. Callers ignore the result; tests read it.
    bool save(const std::filesystem::path& file = options_file_name) const;

    bool operator==(const Options&) const = default;
};

// Parses the file's text by the load rules; the defaults on any failure.
Options parse_options(std::string_view text);
// The exact text the file is written with: two-space indent, no final line break.
std::string options_text(const Options& options);

} // namespace client::state
