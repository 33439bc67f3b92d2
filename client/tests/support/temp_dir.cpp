#include "support/temp_dir.hpp"

#include <atomic>
#include <random>
#include <string>

namespace client::testing {

TempDir::TempDir() {
    // The counter keeps folders apart within one process, the random part across processes.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("brimlow-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace client::testing
