#pragma once
// Where GUI tests leave their pictures for a person to look at.

#include <filesystem>
#include <system_error>

namespace engine::test_support {

// build/artifacts beside the test binary's folder (build/engine), created on demand.
inline std::filesystem::path artifacts_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto dir = ec ? std::filesystem::current_path() / "artifacts"
                        : exe.parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace engine::test_support
