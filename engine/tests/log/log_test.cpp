/*
 * Sends messages through the global log and examines the finished lines caught by a sink. The
 * fixture installs that sink before each test and resets the sink, filter and environment variable
 * after it, because all three belong to the whole process and would leak into the next test. The
 * tests go from the format of a line, through filters set directly, from a text or from the
 * environment, to writers on several threads.
 */
#include "engine/default_plugins.hpp"
#include "engine/log/filter.hpp"
#include "engine/log/log.hpp"
#include "engine/log/log_plugin.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace log = engine::log;
using log::Level;

// A null value removes the variable. On Windows, _putenv_s does that when it is given an empty
// string.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Captures lines and puts back the default filter, stderr and the environment afterwards.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // The view is copied into a string, so a kept line does not depend on the logger's buffer.
        // The lambda holds this, so TearDown has to replace the sink before the fixture is
        // destroyed.
        log::set_sink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        set_env(engine::log_filter_variable, nullptr);
        log::set_filter(log::Filter{});
        log::set_sink({});
    }
    // Dereferences the result unchecked, so pass well-formed texts only. Malformed ones go through
    // install_log_filter.
    static log::Filter filter(const char* text) { return *log::parse_filter(text).filter; }

    // Has no lock of its own; the thread test relies on the log calling the sink for one line at a
    // time.
    std::vector<std::string> lines;
};

TEST_F(LogTest, LineHoldsTimeLevelModuleAndText) {
    log::warn("assets", "textures/water.png: not a regular file");
    log::error("render", "no shadow map framebuffer");
    ASSERT_EQ(lines.size(), 2u);
    // WARN is followed by two spaces because level names are padded to the five letters of ERROR.
    // The time stamp takes 10 characters of date, a space and 12 of time, which is the .{23} used
    // in the other patterns.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"
                                                      R"(WARN  assets: textures/water.png: )"
                                                      R"(not a regular file)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(.{23} ERROR render: no shadow map )"
                                                      R"(framebuffer)")))
        << lines[1];
}

TEST_F(LogTest, InfoPassesByDefaultAndTheInstalledFilterDecides) {
    log::info("app", "one");
    log::debug("app", "hidden");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(log::enabled(Level::Info, "net"));
    EXPECT_FALSE(log::enabled(Level::Debug, "net"));

    log::set_filter(filter("warn,render=debug"));
    EXPECT_TRUE(log::enabled(Level::Debug, "render"));
    EXPECT_FALSE(log::enabled(Level::Trace, "render"));
    EXPECT_FALSE(log::enabled(Level::Debug, "ui"));
    EXPECT_FALSE(log::enabled(Level::Info, "ui"));
    EXPECT_TRUE(log::enabled(Level::Warn, "ui"));
    // Drops the line logged under the default filter, so the count below covers the new filter
    // alone.
    lines.clear();
    log::debug("render", "shown");
    log::debug("ui", "hidden");
    log::info("ui", "hidden");
    log::trace("render", "hidden");
    log::error("ui", "shown");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("DEBUG render: shown"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ERROR ui: shown"), std::string::npos) << lines[1];
}

TEST_F(LogTest, MalformedFilterFallsBackToInfoAndSaysSoOnce) {
    // Starting from trace shows that a malformed text resets the filter to info. Had the old
    // filter been kept, the debug check below would fail.
    log::set_filter(filter("trace"));
    engine::install_log_filter("render=loud");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("WARN  log: BRIMLOW_LOG=\"render=loud\" is malformed"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("loud"), std::string::npos);
    EXPECT_TRUE(log::enabled(Level::Info, "render"));
    EXPECT_FALSE(log::enabled(Level::Debug, "render"));

    lines.clear();
    engine::install_log_filter(std::nullopt); // unset: the default, quietly
    engine::install_log_filter("");
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(log::enabled(Level::Debug, "app"));
}

TEST_F(LogTest, DefaultPluginsInstallTheFilterFromTheEnvironment) {
    // Has to be set before the plugins are added: the filter is checked right after add_plugin,
    // without running the app.
    set_env(engine::log_filter_variable, "error,net=trace");
    engine::App app;
    app.add_plugin(engine::DefaultPlugins{.asset_root = "no-such-folder", .headless = true});
    EXPECT_TRUE(log::enabled(Level::Trace, "net"));
    EXPECT_FALSE(log::enabled(Level::Warn, "render"));
    const log::Filter installed = log::current_filter();
    // The bare level and the module rule are stored apart, so net=trace leaves the level at Error.
    EXPECT_EQ(installed.level, Level::Error);
    ASSERT_EQ(installed.modules.size(), 1u);
    EXPECT_EQ(installed.modules[0].module, "net");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
    constexpr int threads = 4;
    constexpr int per_thread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // The long tail of x makes a torn or mixed line break the pattern below. The pattern
            // allows one digit for the worker, so threads must not exceed 10.
            const std::string text = "worker " + std::to_string(t) + " " + std::string(40, 'x');
            for (int i = 0; i < per_thread; ++i)
                log::info("assets", text);
        });
    // The sink writes to lines from the workers, so they all have to finish before the vector is
    // read. After that it must hold 4 * 200 = 800 lines.
    for (std::thread& w : workers)
        w.join();
    ASSERT_EQ(lines.size(), std::size_t(threads * per_thread));
    const std::regex whole(R"(.{23} INFO  assets: worker \d x{40})");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

} // namespace
