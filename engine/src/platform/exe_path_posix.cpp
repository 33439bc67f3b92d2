/*
 * Finds the running program through the link that Linux keeps in /proc.
 */
#include "engine/platform/exe_path.hpp"

#include <system_error>

namespace engine {

std::filesystem::path executable_path() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe;
}

} // namespace engine
