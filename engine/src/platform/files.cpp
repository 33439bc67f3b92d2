#include "engine/platform/files.hpp"

#include <system_error>

namespace engine {

std::filesystem::path follow_symlinks(const std::filesystem::path& path) {
    // As many hops as the kernel allows before it calls a chain a loop.
    constexpr int max_hops = 40;
    std::filesystem::path at = path;
    for (int hop = 0; hop < max_hops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(at, ec)) return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) return path;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return path;
}

} // namespace engine
