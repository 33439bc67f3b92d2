/*
 * Path helpers for replacing files: one finds the real file behind a chain of symlinks, the other
 * clears old temporaries beside a target. Neither reports errors; they return the path as given or
 * skip the entry.
 */
#include "engine/platform/files.hpp"

#include "platform/files_common.hpp"

#include <chrono>
#include <string>
#include <system_error>

namespace engine {

std::filesystem::path follow_symlinks(const std::filesystem::path& path) {
    // As many hops as the kernel allows before it calls a chain a loop.
    constexpr int max_hops = 40;
    std::filesystem::path at = path;
    for (int hop = 0; hop < max_hops; ++hop) {
        std::error_code ec;
        // A missing path is no symlink either, so a dangling link resolves to the name it points
        // at.
        if (!std::filesystem::is_symlink(at, ec)) return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) return path;
        // A relative link counts from the folder that holds it: /a/link pointing to b/c gives
        // /a/b/c.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return path;
}

namespace detail {

void remove_stale_temporaries(const std::filesystem::path& target) {
    // A bare file name has an empty parent, which cannot be listed.
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::filesystem::path::string_type prefix =
        target.filename().native() + std::filesystem::path(".tmp.").native();
    const auto cutoff = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().native();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        if (it->last_write_time(ignored) > cutoff) continue;
        std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace detail
} // namespace engine
