#pragma once
// A scratch folder for tests that touch files, so no test writes outside it or leaves it behind.

#include <filesystem>

namespace client::testing {

// A fresh temporary folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace client::testing
