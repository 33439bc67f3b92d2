/*
 * Feeds filter texts to parse_filter and checks what comes back: a filter that gives the expected
 * verdicts, or no filter and a reason. The good texts sit in a table, each with the questions to
 * ask of its filter, so a new rule of the syntax is covered by a new row. A last test checks the
 * single level that sums up a whole filter.
 */
#include "engine/log/filter.hpp"

#include <gtest/gtest.h>

namespace {

using engine::log::Level;
using engine::log::parse_filter;

// One question to a parsed filter and its expected answer. Rows often pair the last level that
// passes with the next one that does not, which pins the threshold from both sides.
struct Decision {
    Level level;
    const char* module;
    bool passes;
};

struct GoodCase {
    const char* text;
    std::vector<Decision> decisions;
};

TEST(LogFilter, ParsesLevelsModulesAndMixes) {
    const GoodCase cases[] = {
        {"", {{Level::Info, "app", true}, {Level::Debug, "app", false}}},
        {"debug", {{Level::Debug, "render", true}, {Level::Trace, "render", false}}},
        {"TRACE", {{Level::Trace, "net", true}}},
        {"error", {{Level::Error, "ui", true}, {Level::Warn, "ui", false}}},
        {"render=debug,net=trace",
         {{Level::Debug, "render", true},
          {Level::Trace, "render", false},
          {Level::Trace, "net", true},
          {Level::Info, "ui", true},
          {Level::Debug, "ui", false}}},
        {"warn,render=debug",
         {{Level::Debug, "render", true}, {Level::Info, "ui", false}, {Level::Warn, "ui", true}}},
        // A module rule stays whichever side of the bare level it stands.
        {"render=debug,warn", {{Level::Debug, "render", true}, {Level::Info, "net", false}}},
        // Later items win; spaces and empty items do not matter.
        {" render = trace , render=warn ,, debug,",
         {{Level::Info, "render", false},
          {Level::Warn, "render", true},
          {Level::Debug, "net", true}}},
        // Modules match exactly, not by prefix or case.
        {"render=trace", {{Level::Trace, "renderer", false}, {Level::Trace, "Render", false}}},
    };
    for (const GoodCase& c : cases) {
        const auto parsed = parse_filter(c.text);
        // Must stop the test here, since the loop below dereferences the filter.
        ASSERT_TRUE(parsed.filter) << '"' << c.text << "\": " << parsed.error;
        for (const Decision& d : c.decisions)
            EXPECT_EQ(parsed.filter->passes(d.level, d.module), d.passes)
                << '"' << c.text << "\" level " << int(d.level) << " module " << d.module;
    }
}

TEST(LogFilter, RefusesMalformedTextsWithAReason) {
    // Covers unknown levels, an empty side of "=", a second "=", a space inside an item and a
    // wrong separator. An empty item between commas is accepted, but "render=" is not.
    const char* cases[] = {
        "verbose", "info,loud",    "render=",      "=debug",         "render=loud",
        "a=b=c",   "render debug", "re nder=info", "debug;net=trace"};
    for (const char* text : cases) {
        const auto parsed = parse_filter(text);
        EXPECT_FALSE(parsed.filter) << '"' << text << '"';
        EXPECT_FALSE(parsed.error.empty()) << '"' << text << '"';
    }
}

TEST(LogFilter, MostVerboseCoversEveryModule) {
    EXPECT_EQ(parse_filter("").filter->most_verbose(), Level::Info);
    // The result is the most verbose of the bare level and the module rules: here net's trace
    // beats warn. In the next case debug stays, because ui=error quiets just ui.
    EXPECT_EQ(parse_filter("warn,net=trace,ui=error").filter->most_verbose(), Level::Trace);
    EXPECT_EQ(parse_filter("debug,ui=error").filter->most_verbose(), Level::Debug);
}

} // namespace
