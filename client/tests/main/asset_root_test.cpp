/*
 * Checks find_asset_root against real folders: each case builds a fresh temporary tree, marks some
 * candidates with an entry called models, and compares the returned path exactly. The order the
 * cases fix is assets beside the executable, client/assets two levels above it, then client/assets
 * and assets in the working folder. Matches in the working folder come back as relative paths.
 */
#include "main/asset_root.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace client {
namespace {

namespace fs = std::filesystem;

// A fresh temporary tree: an executable folder bin/a/b and a working folder work/.
struct Tree {
    // Must stay the first member: members initialise in declaration order, and the paths below are
    // built from it.
    testing::TempDir dir;
    fs::path top = dir.path();
    fs::path exe_dir = top / "bin" / "a" / "b";
    fs::path work = top / "work";

    Tree() {
        fs::create_directories(exe_dir);
        fs::create_directories(work);
    }
    // Creates `dir`/models as a folder.
    static void mark(const fs::path& dir) { fs::create_directories(dir / "models"); }
};

TEST(AssetRoot, TheExecutablesOwnAssetsWinOverTheWorkingDirectory) {
    Tree t;
    Tree::mark(t.exe_dir / "assets");
    Tree::mark(t.work / "client/assets");
    Tree::mark(t.work / "assets");
    EXPECT_EQ(find_asset_root(t.exe_dir, t.work), t.exe_dir / "assets");
}

TEST(AssetRoot, FallsThroughTheCandidatesInOrder) {
    {
        Tree t;
        Tree::mark(t.top / "bin/client/assets");
        Tree::mark(t.work / "client/assets");
        // The ../.. stays in the result because path equality compares elements, not places on
        // disk; from bin/a/b it leads to bin.
        EXPECT_EQ(find_asset_root(t.exe_dir, t.work), t.exe_dir / "../../client/assets");
    }
    {
        Tree t;
        Tree::mark(t.work / "client/assets");
        Tree::mark(t.work / "assets");
        EXPECT_EQ(find_asset_root(t.exe_dir, t.work), fs::path("client/assets"));
    }
    {
        Tree t;
        Tree::mark(t.work / "assets");
        EXPECT_EQ(find_asset_root(t.exe_dir, t.work), fs::path("assets"));
    }
}

TEST(AssetRoot, AnyEntryNamedModelsCountsAndAFolderWithoutItDoesNot) {
    Tree t;
    fs::create_directories(t.exe_dir / "assets" / "textures"); // no marker: skipped
    fs::create_directories(t.work / "client/assets");
    // The temporary stream closes at the end of this statement, so the file exists before the
    // lookup.
    std::ofstream(t.work / "client/assets/models") << "a file will do";
    EXPECT_EQ(find_asset_root(t.exe_dir, t.work), fs::path("client/assets"));
}

TEST(AssetRoot, WithoutAnyCandidateIsTheRelativeFolderAssets) {
    Tree t;
    EXPECT_EQ(find_asset_root(t.exe_dir, t.work), fs::path("assets"));
    EXPECT_FALSE(fs::exists(t.work / "assets"));
    // An unknown executable folder leaves only the relative candidates.
    EXPECT_EQ(find_asset_root({}, t.work), fs::path("assets"));
}

} // namespace
} // namespace client
