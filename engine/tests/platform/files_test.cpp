// The platform's file seam: the executable's own path, paths as UTF-8, and files read from and
// fonts and assets loaded out of a folder whose name is not ASCII (a Windows user folder such as
// C:\Users\Jörg), which the system's narrow code page cannot name on Windows.
#include "engine/assets/asset_server.hpp"
#include "engine/platform/exe_path.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/utf8_path.hpp"
#include "engine/ui/font_system.hpp"

#include "assets/gltf_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisTestProgram) {
    const fs::path exe = executable_path();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::is_regular_file(exe)) << path_to_utf8(exe);
    // The stem leaves out the extension, so the same check holds for a name ending in .exe.
    EXPECT_EQ(exe.stem(), fs::path("engine_tests"));
}

TEST(Utf8Path, RoundTripsEveryScript) {
    // The name mixes characters of one, two, three and four UTF-8 bytes, plus spaces. Writing them
    // as escapes keeps the bytes independent of the source file's encoding.
    const std::string name =
        "J\xC3\xB6rg \xC3\x86r\xC3\xB8 \xE6\xB8\xAC\xE8\xA9\xA6 \xF0\x9F\x99\x82";
    EXPECT_EQ(path_to_utf8(path_from_utf8(name)), name);
    // The round trip alone would also pass if both conversions were wrong in matching ways, so the
    // path is compared with one built by the standard library.
    EXPECT_EQ(path_from_utf8(name).filename(),
              fs::path(u8"J\u00f6rg \u00c6r\u00f8 \u6e2c\u8a66 \U0001F642"));
}

class NonAsciiFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps runs that share the temporary folder from meeting in the same
        // directory.
        dir = fs::temp_directory_path() /
              path_from_utf8("brimlow-J\xC3\xB6rg-\xE6\xB8\xAC\xE8\xA9\xA6-" +
                             std::to_string(std::random_device{}()));
        fs::create_directories(dir / "fonts");
        fs::create_directories(dir / "textures");
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(NonAsciiFolder, FilesAreReadAndReplaced) {
    const fs::path file = dir / "options.json";
    // The file does not exist yet, so replace_file has to create it.
    ASSERT_TRUE(replace_file(file, "{}"));
    const FileRead read = read_file(file);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, "{}");
}

TEST_F(NonAsciiFolder, FontLoadsFromIt) {
    fs::copy_file(BRIMLOW_SYSTEM_FONT, dir / "fonts" / "DejaVuSans.ttf");
    auto fonts = ui::FontSystem::create();
    ASSERT_TRUE(fonts);
    // The font path is passed as UTF-8 text, so load_font itself has to turn it back into a path
    // the system can open.
    EXPECT_TRUE(fonts->load_font(path_to_utf8(dir / "fonts" / "DejaVuSans.ttf")));
}

TEST_F(NonAsciiFolder, AssetsLoadFromIt) {
    const auto png = fixture::png_bytes(1, 1, {1, 2, 3, 255});
    // The stream is a temporary and closes at the end of this statement, so the whole image is on
    // disk before the server looks for it.
    std::ofstream(dir / "textures" / "a.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Declared before the server, so the stores are destroyed after it.
    OwnedAssetStores stores;
    AssetServer server(dir, stores.view());
    const auto image = server.load_image("textures/a.png");
    // Waits for the pending load in steps of 1 ms. The limit of 5000 rounds turns a load that
    // hangs into a failed check and not an endless test.
    for (int i = 0; i < 5000 && server.pending() > 0; ++i) {
        server.apply_loaded(stores.view());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Also covers the case where nothing was pending at the first look and the loop body never
    // ran.
    server.apply_loaded(stores.view());
    EXPECT_TRUE(server.is_loaded(image));
}

} // namespace
} // namespace engine
