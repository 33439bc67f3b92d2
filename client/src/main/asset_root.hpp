#pragma once
// Where the game's assets live: the first candidate folder that holds an entry "models".

#include <filesystem>
#include <string>

namespace client {

// The entry whose presence marks an asset root.
inline constexpr const char* asset_marker = "models";

// The folder of the running executable; empty when its path cannot be read.
std::filesystem::path executable_dir();

// First of exe_dir/"assets", exe_dir/"../../client/assets", "client/assets", "assets" that holds
// "models"; else "assets". Relative candidates are tested against `work_dir` but returned
// relative, as the asset loader resolves them against the working directory itself.
std::filesystem::path find_asset_root(const std::filesystem::path& exe_dir,
                                      const std::filesystem::path& work_dir = ".");

} // namespace client
