#pragma once
// Paths as UTF-8 text and back, the same on every platform.
//
// What it does: converts between `std::filesystem::path` and UTF-8 `std::string`. A plain
// `path(std::string)` or `path.string()` uses the system's narrow code page on Windows, which
// loses every character outside it (a user folder "C:\Users\Jörg" or in any non-Latin script);
// these two never do. What it does not: check that the text is valid UTF-8 (invalid bytes come
// out replaced on Windows, unchanged elsewhere).
//
//   const std::filesystem::path file = engine::path_from_utf8(text) / "models";
//   engine::log::warn("assets", engine::path_to_utf8(file) + ": missing");

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The path that UTF-8 `text` names.
inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The path as UTF-8 text.
inline std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace engine
