#include "util/lowercase.hpp"

#include <gtest/gtest.h>

namespace client::util {
namespace {

TEST(Lowercase, FollowsFullUnicodeMapping) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Alice", "alice"},
        {"ÆRØ ÅSE", "ærø åse"},
        {"ΑΒΓ", "αβγ"},
        {"İ", "i\xCC\x87"}, // dotted capital I becomes two code points
        {"ΟΔΟΣ", "οδος"},   // final sigma at a word end
        {"ΣΑ", "σα"},       // not final at the start
        {"Σ", "σ"},         // alone: no cased letter before it
        {"ΑΣ'Β", "ασ'β"},   // case-ignorable between letters: not final
        {"ΑΣ.", "ας."},     // punctuation after it: final
        {"ДОМ", "дом"},
        {"\xFF"
         "A",
         "\xFF"
         "a"}, // invalid bytes pass through
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_lower(c.in), c.out) << c.in;
}

} // namespace
} // namespace client::util
