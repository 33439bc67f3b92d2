/*
 * Probes the candidate folders in a fixed order, those beside the executable before those under
 * the working directory.
 */
#include "main/asset_root.hpp"

#include "engine/platform/exe_path.hpp"

#include <array>
#include <system_error>

namespace client {

std::filesystem::path executable_dir() {
    return engine::executable_path().parent_path();
}

std::filesystem::path find_asset_root(const std::filesystem::path& exe_dir,
                                      const std::filesystem::path& work_dir) {
    // An empty `exe_dir` makes the first candidate plain "assets", which is then tested under
    // `work_dir`.
    const std::array<std::filesystem::path, 4> candidates = {
        exe_dir / "assets", exe_dir / "../../client/assets", "client/assets", "assets"};
    for (const auto& candidate : candidates) {
        const std::filesystem::path probe =
            candidate.is_absolute() ? candidate : work_dir / candidate;
        // With the error code overload a failed check does not throw; the loop moves on.
        std::error_code ec;
        if (std::filesystem::exists(probe / asset_marker, ec)) return candidate;
    }
    return "assets";
}

} // namespace client
