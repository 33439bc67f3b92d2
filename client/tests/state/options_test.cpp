/*
 * Checks the options at two levels: parse_options() on text in memory, and load and save on real
 * files in a temporary folder. Parsing is all or nothing, so one bad value gives the complete
 * defaults and not a mix. Saving has to replace the file as a whole, clear up its temporary, and
 * report failure through its return value while the old content stays. Most file tests save, then
 * load again and look at which names are left in the folder.
 */
#include "state/options.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace client::state {
namespace {

namespace fs = std::filesystem;

// Holds the member defaults; the file test for a default save spells them out as false, false,
// 240, false and an empty name.
const Options defaults{};

// One row of the parser table. The name becomes the suffix of the test's name, so GoogleTest needs
// it to be unique and made of letters, digits and underscores.
struct LoadCase {
    const char* name;
    std::string text;
    Options expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// The arguments follow the member order of Options, which is also the order of the array form:
// "[true, false, 120]" equals make(true, false, 120).
Options make(bool fs, bool vs, std::uint32_t limit, bool remember = false, std::string name = {}) {
    return Options{fs, vs, limit, remember, std::move(name)};
}

class OptionsParse : public ::testing::TestWithParam<LoadCase> {};

// Whole Options values are compared, so a partly filled result fails too. The text must be one
// JSON value in valid UTF-8 with only white space round it: a byte order mark, a comment, trailing
// text or a bad byte, even inside a skipped value, gives the defaults.
TEST_P(OptionsParse, GivesValuesOrCompleteDefaults) {
    EXPECT_EQ(parse_options(GetParam().text), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OptionsParse,
    ::testing::Values(
        LoadCase{"full_object",
                 R"({"fullscreen": true, "vsync": true, "frame_limit": 60,
                     "remember_name": true, "saved_name": "Ann"})",
                 make(true, true, 60, true, "Ann")},
        LoadCase{"optional_keys_missing",
                 R"({"fullscreen": true, "vsync": true, "frame_limit": 60})", make(true, true, 60)},
        LoadCase{"frame_limit_missing", R"({"fullscreen": true, "vsync": true})", defaults},
        LoadCase{"fraction", R"({"fullscreen": true, "vsync": true, "frame_limit": 60.0})",
                 defaults},
        LoadCase{"exponent", R"({"fullscreen": true, "vsync": true, "frame_limit": 6e1})",
                 defaults},
        LoadCase{"negative", R"({"fullscreen": true, "vsync": true, "frame_limit": -1})", defaults},
        LoadCase{"too_large", R"({"fullscreen": true, "vsync": true, "frame_limit": 4294967296})",
                 defaults},
        LoadCase{"largest", R"({"fullscreen": true, "vsync": true, "frame_limit": 4294967295})",
                 make(true, true, 4294967295u)},
        LoadCase{"number_as_bool", R"({"fullscreen": 1, "vsync": true, "frame_limit": 60})",
                 defaults},
        LoadCase{"null_optional_key",
                 R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "saved_name": null})",
                 defaults},
        LoadCase{"unknown_nested_key_skipped",
                 R"({"extra": {"a": [1, {"b": null}]}, "fullscreen": true, "vsync": false,
                     "frame_limit": 30, "more": [1, 2]})",
                 make(true, false, 30)},
        LoadCase{"unknown_key_twice_is_fine",
                 R"({"x": 1, "x": 2, "fullscreen": true, "vsync": true, "frame_limit": 60})",
                 make(true, true, 60)},
        LoadCase{"known_key_twice",
                 R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "vsync": true})",
                 defaults},
        LoadCase{"known_key_twice_through_escape",
                 R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "vsyn\u0063": true})",
                 defaults},
        LoadCase{"nested_known_key_twice_is_skipped",
                 R"({"x": {"vsync": 1, "vsync": 2}, "fullscreen": true, "vsync": true,
                     "frame_limit": 60})",
                 make(true, true, 60)},
        LoadCase{"key_case_differs", R"({"Fullscreen": true, "vsync": true, "frame_limit": 60})",
                 defaults},
        LoadCase{"array_three", "[true, false, 120]", make(true, false, 120)},
        LoadCase{"array_five", R"([false, true, 0, true, "Bob"])",
                 make(false, true, 0, true, "Bob")},
        LoadCase{"array_two", "[true, false]", defaults},
        LoadCase{"array_six", R"([true, false, 1, true, "a", 1])", defaults},
        LoadCase{"array_wrong_type", R"([true, false, "120"])", defaults},
        LoadCase{"string_value", R"("options")", defaults},
        LoadCase{"null_value", "null", defaults},
        LoadCase{"byte_order_mark", "\xEF\xBB\xBF[true, false, 120]", defaults},
        LoadCase{"surrounding_whitespace", " \t\r\n[true, false, 120] \n\t\r",
                 make(true, false, 120)},
        LoadCase{"trailing_data", "[true, false, 120] x", defaults},
        LoadCase{"second_value", "[true, false, 120][true, false, 120]", defaults},
        LoadCase{"comment", "[true, false, 120] // note", defaults},
        LoadCase{"not_utf8_outside_string", "[true, false, 120] \xFF", defaults},
        LoadCase{"not_utf8_in_unknown_value",
                 "{\"x\": \"\xC3\", \"fullscreen\": true, \"vsync\": true, \"frame_limit\": 1}",
                 defaults},
        LoadCase{"unicode_name", R"([true, true, 5, true, "Ærø \u00e9"])",
                 make(true, true, 5, true, "Ærø é")},
        LoadCase{"empty", "", defaults}),
    [](const auto& info) { return std::string(info.param.name); });

class OptionsFile : public ::testing::Test {
protected:
    // Binary mode keeps line ends as stored, so tests compare exact bytes. A file that cannot be
    // opened reads as an empty string.
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // These three are initialised in order of declaration, each from the one before, so their
    // order must stay.
    testing::TempDir temp;
    fs::path dir = temp.path();
    fs::path file = dir / "options.json";
};

TEST_F(OptionsFile, MissingFileGivesDefaultsAndCreatesNothing) {
    EXPECT_EQ(Options::load(file), defaults);
    // Loading must not write the defaults out as a side effect.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(OptionsFile, BadFileIsLeftUntouched) {
    std::ofstream(file, std::ios::binary) << "{broken";
    EXPECT_EQ(Options::load(file), defaults);
    EXPECT_EQ(read(file), "{broken");
}

TEST_F(OptionsFile, DefaultsAreWrittenAsSevenLinesWithoutFinalBreak) {
    defaults.save(file);
    EXPECT_EQ(read(file), "{\n"
                          "  \"fullscreen\": false,\n"
                          "  \"vsync\": false,\n"
                          "  \"frame_limit\": 240,\n"
                          "  \"remember_name\": false,\n"
                          "  \"saved_name\": \"\"\n"
                          "}");
    EXPECT_FALSE(fs::exists(dir / "options.json.tmp"));
}

TEST_F(OptionsFile, SaveEscapesNameAndRoundTrips) {
    const Options o = make(true, true, 4294967295u, true, "a\"b\\c\n\x01\x7F é");
    o.save(file);
    EXPECT_EQ(read(file), "{\n"
                          "  \"fullscreen\": true,\n"
                          "  \"vsync\": true,\n"
                          "  \"frame_limit\": 4294967295,\n"
                          "  \"remember_name\": true,\n"
                          "  \"saved_name\": \"a\\\"b\\\\c\\n\\u0001\x7F é\"\n"
                          "}");
    EXPECT_EQ(Options::load(file), o);
}

TEST_F(OptionsFile, SaveReplacesAnExistingFile) {
    // The old content is longer than the new, so writing over it without cutting the file would
    // leave trailing text, and the load would then give the defaults.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    const Options o = make(false, true, 30);
    o.save(file);
    EXPECT_EQ(Options::load(file), o);
}

TEST_F(OptionsFile, SaveIntoMissingFolderFailsSilently) {
    const fs::path nowhere = dir / "missing" / "options.json";
    // An exception from save() would fail this test; the boolean result is not looked at here.
    make(true, true, 1).save(nowhere);
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(OptionsFile, WhatCannotBeReadGivesDefaultsWithoutWaiting) {
    // A folder in the file's place; a named pipe no one writes to (opening it for reading would
    // wait for a writer).
    fs::create_directory(file);
    EXPECT_EQ(Options::load(file), defaults);
    // Removes the empty folder, which frees the name for the pipe.
    fs::remove(file);
#ifndef _WIN32
    // The owner may read and write the pipe, so the load is decided by the kind of file and not by
    // its permissions. A blocking open would hang the test here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(Options::load(file), defaults);
#endif
}

// Every name in the folder, for checking that a save leaves nothing else behind.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order, so they are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(OptionsFile, SaveLeavesNoTemporaryFileBehind) {
    EXPECT_TRUE(make(true, false, 90).save(file));
    EXPECT_TRUE(make(false, true, 30).save(file)); // replacing an existing file
    EXPECT_EQ(Options::load(file), make(false, true, 30));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"options.json"});
}

TEST_F(OptionsFile, TemporariesOfDeadSavesAreClearedButNotFreshOnes) {
    // What a save killed before its rename leaves; one from a save under way right now stays.
    const fs::path dead = dir / "options.json.tmp.Ab3xZ9";
    const fs::path fresh = dir / "options.json.tmp.Qw7eR2";
    std::ofstream(dead) << "{";
    std::ofstream(fresh) << "{";
    // Age is what tells the two leftovers apart, since their names have the same form. It is set
    // after the write because writing updates the time.
    fs::last_write_time(dead, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_TRUE(make(true, false, 90).save(file));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"options.json", "options.json.tmp.Qw7eR2"}));
}

TEST_F(OptionsFile, StaleTemporaryDoesNotStopSaving) {
    // Left by an older version or a crash: a folder, then a read-only file, at the old fixed name.
    fs::create_directory(dir / "options.json.tmp");
    EXPECT_TRUE(make(true, true, 50).save(file));
    EXPECT_EQ(Options::load(file), make(true, true, 50));
    fs::remove(dir / "options.json.tmp");
    std::ofstream(dir / "options.json.tmp") << "stale";
    fs::permissions(dir / "options.json.tmp",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Saves 51 where the first save had 50, so the load below cannot pass on the earlier file.
    EXPECT_TRUE(make(true, true, 51).save(file));
    EXPECT_EQ(Options::load(file), make(true, true, 51));
}

TEST_F(OptionsFile, ReadOnlyFileIsLeftAsItIs) {
    const Options old = make(true, false, 70);
    ASSERT_TRUE(old.save(file));
    // On POSIX, a rename over a file needs write access to the folder and not to the file, so the
    // rename alone would not refuse; save() has to respect the file's own write bits.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(make(false, true, 30).save(file));
    EXPECT_EQ(Options::load(file), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"options.json"});
    // Gives write access back before the temporary folder is cleared, as Windows may refuse to
    // delete a read-only file.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(OptionsFile, FileInAFolderWithANonAsciiNameIsSavedAndLoaded) {
    // A Windows user folder such as C:\Users\Jörg; the names go in as UTF-8.
    const fs::path folder = dir / fs::path(u8"J\u00f6rg \u6e2c\u8a66");
    fs::create_directory(folder);
    // The saved name has a non-ASCII letter too, so both the path and the content are put to the
    // test.
    const Options o = make(true, true, 144, true, "J\u00f6rg");
    EXPECT_TRUE(o.save(folder / "options.json"));
    EXPECT_EQ(Options::load(folder / "options.json"), o);
}

#ifndef _WIN32
// Symlinks need extra privileges on Windows and are no concern for its settings file there.
TEST_F(OptionsFile, SaveNeverWritesThroughAPlantedTemporaryLink) {
    // If save() opened the fixed temporary name for writing, the link would lead it here and the
    // text would change.
    std::ofstream(dir / "victim") << "keep";
    fs::create_symlink(dir / "victim", dir / "options.json.tmp");
    EXPECT_TRUE(make(true, true, 60).save(file));
    EXPECT_EQ(read(dir / "victim"), "keep");
    EXPECT_EQ(Options::load(file), make(true, true, 60));
    // Renaming the planted link itself into place would leave a link under this name.
    EXPECT_FALSE(fs::is_symlink(file));
}

TEST_F(OptionsFile, SymlinkedFileIsWrittenThroughToItsTarget) {
    fs::create_directory(dir / "real");
    ASSERT_TRUE(make(false, false, 10).save(dir / "real" / "options.json"));
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory, and save() must follow it in the same way.
    fs::create_symlink(fs::path("real") / "options.json", file);
    EXPECT_TRUE(make(true, true, 20).save(file));
    // A rename onto the link's own path would turn it into a plain file and leave the target with
    // its old values.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Options::load(dir / "real" / "options.json"), make(true, true, 20));
    // The temporary of a save through a link must not stay beside the target either.
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"options.json"});
}
#endif

} // namespace
} // namespace client::state
