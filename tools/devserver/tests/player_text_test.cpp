/*
 * Checks two text functions against tables of inputs and expected results. name_refusal gives the
 * reason a name is turned down, or nullopt when it is accepted; chat_line gives the cleaned line,
 * or nullopt when nothing usable is left.
 */
#include "devserver/player_text.hpp"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(PlayerText, Names) {
    // Lengths are in bytes, so 24 pass and 25 fail, and the accented letter of the third case
    // already takes two.
    const struct {
        std::string name;
        std::optional<std::string> refusal;
    } cases[] = {
        {"Ann", std::nullopt},
        {"Ann Lee", std::nullopt},
        {"\xc3\x89lodie", std::nullopt},
        {std::string(24, 'a'), std::nullopt},
        {"", "Enter a name"},
        {std::string(25, 'a'), "Names are at most 24 bytes"},
        {"Ann\nLee", "That name has characters that cannot be used"},
        {"Ann\x7f", "That name has characters that cannot be used"},
        {"\xff\xfe", "That name has characters that cannot be used"},
        {" Ann", "Names cannot start or end with a space"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_refusal(c.name), c.refusal) << c.name;
}

TEST(PlayerText, ChatLines) {
    const std::string euro = "\xe2\x82\xac"; // three bytes
    // A control character turns into a space and the ends are trimmed, so "\n\t" leaves nothing; a
    // lead byte without its continuation byte refuses the whole line.
    const struct {
        std::string typed;
        std::optional<std::string> line;
    } cases[] = {
        {"hello", "hello"},
        {"  hello there  ", "hello there"},
        {"two\nlines", "two lines"},
        {"tab\there\x1b[2J", "tab here [2J"},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"\n\t", std::nullopt},
        {"\xc3\x28", std::nullopt},
        {std::string(200, 'x'), std::string(120, 'x')},
        // Cut on a character boundary: 39 euro signs fill 117 bytes, the 40th would end at 120.
        {"ab" +
             [&] {
                 std::string s;
                 for (int i = 0; i < 45; ++i)
                     s += euro;
                 return s;
             }(),
         "ab" +
             [&] {
                 std::string s;
                 // With "ab" in front, 39 signs end at byte 119; a 40th would end at 122, past the
                 // 120 limit.
                 for (int i = 0; i < 39; ++i)
                     s += euro;
                 return s;
             }()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chat_line(c.typed), c.line) << c.typed;
}

} // namespace
} // namespace devserver
