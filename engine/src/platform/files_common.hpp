#pragma once
// What both sides of the file seam share.

#include <filesystem>

namespace engine::detail {

// Removes the temporaries that earlier replacements of `target` left when their process died
// before the rename ("<name>.tmp.<unique>", regular files older than a minute, so a replacement
// under way in another process keeps its own).
void remove_stale_temporaries(const std::filesystem::path& target);

} // namespace engine::detail
