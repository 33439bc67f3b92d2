// The generator as the build runs it: complete output, same bytes on every run.
#include "asset_files.hpp"
#include "generate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace assetgen::test {
namespace {

namespace fs = std::filesystem;

// A name no other test process uses at the same time.
std::string unique_suffix() {
    return std::to_string(std::random_device{}());
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Generate, WritesEveryAssetTheGameLoadsWithTheSameBytesAsTheBuild) {
    const fs::path root = fs::temp_directory_path() / ("assetgen_test_run_" + unique_suffix());
    fs::remove_all(root);
    const auto start = std::chrono::steady_clock::now();
    const Status s = generate_all(root.string());
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(s.ok) << s.error;
    std::printf("generation took %.3f s\n", secs);
    const std::vector<std::string> paths = asset_paths();
    EXPECT_EQ(paths.size(), 8u + 6u + 2u + 9u);
    for (const std::string& rel : paths) {
        SCOPED_TRACE(rel);
        const std::string fresh = read_all(root / rel);
        ASSERT_FALSE(fresh.empty());
        // The build's copy came from a separate process: equal bytes mean no time or
        // unseeded randomness leaks into the output.
        EXPECT_EQ(fresh, read_all(asset_path(rel)));
    }
    fs::remove_all(root);
}

TEST(Generate, ReportsAnUnwritableRoot) {
    const fs::path file = fs::temp_directory_path() / ("assetgen_test_file_" + unique_suffix());
    std::ofstream(file) << "x";
    const Status s = generate_all((file / "sub").string());
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.empty());
    fs::remove(file);
}

} // namespace
} // namespace assetgen::test
