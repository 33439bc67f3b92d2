#pragma once
// Whole-file reads and atomic whole-file replacement, for the few files a game reads and writes
// itself (settings, assets).
//
// What it does: `read_file` reads a regular file whole without ever blocking on what is not one
// (a folder, a named pipe or a device is refused at once). `replace_file` writes a file so that
// a reader, or the file after a crash at any moment, sees either the old bytes or the new ones:
// the bytes go to a new temporary file, created exclusively under a unique name in the target's
// folder, which is then renamed over the target. A symlinked target is written through to the
// file it names; a read-only target is left as it is and the call fails.
// What it does not: lock against other writers, or keep the old file's owner.
//
//   if (auto bytes = engine::read_file(path)) use(*bytes.value);
//   else engine::log::warn("assets", bytes.error);
//   const engine::FileWrite w = engine::replace_file("options.json", text);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A file's bytes, or the one-line reason it could not be read.
struct FileRead {
    std::optional<std::string> value;
    std::string error; // set when value is empty
    explicit operator bool() const { return value.has_value(); }
};

// The outcome of a write: ok, or the one-line reason it failed (nothing was changed then).
struct FileWrite {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Reads the regular file at `path` whole.
FileRead read_file(const std::filesystem::path& path);

// Atomically replaces (or creates) the file at `path` with `bytes`.
FileWrite replace_file(const std::filesystem::path& path, std::string_view bytes);

// The file a path finally names once every symlink on it is followed (the path itself when it is
// none); the path itself when the links form a loop or cannot be read.
std::filesystem::path follow_symlinks(const std::filesystem::path& path);

} // namespace engine
