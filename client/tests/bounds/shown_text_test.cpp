#include "bounds/shown_text.hpp"

#include <gtest/gtest.h>

namespace client::bounds {
namespace {

TEST(ShownText, CutsAfterTheShownCharactersOnly) {
    const std::string at_bound(max_shown_chars, 'a');
    const std::string wide(max_shown_chars, '\xC3'); // lead bytes only: each is one character
    std::string euros;
    for (std::size_t i = 0; i < max_shown_chars + 1; ++i)
        euros += "\xE2\x82\xAC"; // U+20AC, three bytes each
    struct Case {
        std::string in;
        std::string want;
        bool longer;
    };
    const Case cases[] = {
        {"", "", false},
        {"Ann [3]", "Ann [3]", false},
        {at_bound, at_bound, false},
        {at_bound + "b", at_bound + "\u2026", true},
        // Counted in characters, and cut between them, never inside one.
        {euros.substr(0, 3 * max_shown_chars), euros.substr(0, 3 * max_shown_chars), false},
        {euros, euros.substr(0, 3 * max_shown_chars) + "\u2026", true},
        {wide, wide, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_text(c.in), c.want) << c.in.size();
        EXPECT_EQ(longer_than_shown(c.in), c.longer) << c.in.size();
        EXPECT_EQ(shown_text(shown_text(c.in)), shown_text(c.in))
            << "cutting twice changes nothing";
    }
    // Names are cut shorter than lines.
    const std::string name(max_shown_name_chars + 1, 'n');
    EXPECT_EQ(shown_name(name), name.substr(0, max_shown_name_chars) + "\u2026");
    EXPECT_EQ(shown_name("Quendal"), "Quendal");
}

} // namespace
} // namespace client::bounds
