/*
 * Checks text handling from raw bytes to positioned glyphs: decoding UTF-8, loading fonts,
 * rasterizing glyphs, packing them into an atlas, breaking lines and caching finished layouts.
 * Layout tests use a real font, so they compare one layout with another, or with loose ranges,
 * instead of exact pixel values. The counters and dirty flag of the font system are read before
 * and after a call to show what work it did. Later tests pass a visible extent and check that huge
 * inputs stay bounded in glyphs and cache bytes.
 */
#include "engine/ui/text_layout.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::string in;
        std::u32string want;
    };
    // A malformed sequence gives one U+FFFD for each byte that cannot continue a valid prefix: C0
    // AF gives two and ED A0 80 gives three. The last input is split into two literals because a
    // hex escape takes in all hex digits that follow, and 'a' is one.
    const std::vector<Case> cases = {
        {"ab", U"ab"},
        {"\xc3\xa9", U"\u00e9"},
        {"a\xe2\x80\x94z", U"a\u2014z"},
        {"\xf0\x9f\x99\x82", U"\U0001F642"},
        {"\xc3", U"\uFFFD"},                     // truncated
        {"\xc0\xaf", U"\uFFFD\uFFFD"},           // overlong
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xff"
         "a",
         U"\uFFFDa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_utf8(c.in), c.want) << c.in;
}

// GoogleTest builds a new fixture for each test, so glyph counters and the atlas start fresh. A
// failed ASSERT in SetUp keeps the test body from running with a null font system.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = FontSystem::create();
        ASSERT_TRUE(fonts);
        auto f = fonts->load_font(BRIMLOW_SYSTEM_FONT);
        ASSERT_TRUE(f);
        font = *f;
    }
    std::unique_ptr<FontSystem> fonts;
    FontId font{};
};

TEST_F(Text, MissingFontIsAnError) {
    EXPECT_FALSE(fonts->load_font("/nonexistent/font.ttf"));
    // A path to C++ source, so this exercises content that is not a font, unlike the missing path
    // above.
    EXPECT_FALSE(fonts->load_font(__FILE__));
}

TEST_F(Text, EveryCharacterOfTheGameHasAGlyph) {
    std::u32string chars = U"\u2014";
    // Printable ASCII from '!' to '~'. Space is left out because it has no ink and would fail the
    // width check below.
    for (char32_t c = 0x21; c < 0x7f; ++c)
        chars.push_back(c);
    for (char32_t c : chars) {
        const GlyphInfo& g = fonts->glyph(font, c, 20);
        // Glyph index 0 is the font's own "missing character" glyph.
        EXPECT_NE(g.glyph_index, 0u) << static_cast<unsigned>(c);
        EXPECT_GT(g.region.w, 0) << static_cast<unsigned>(c);
        EXPECT_GT(g.advance, 0.0f) << static_cast<unsigned>(c);
    }
    const TextLayout t = layout_text(*fonts, "No characters yet \xe2\x80\x94 create one!", font,
                                     20.0f, 1.0f, std::nullopt);
    // 2 + 10 + 3 + 1 + 6 + 4 glyphs for the six space-separated parts.
    EXPECT_EQ(t.glyphs.size(), 26u); // every non-space character drawn, the dash included
}

TEST_F(Text, LineBreaksAndWrapping) {
    // Height of a single line, the unit for the line counts below.
    const float line = layout_text(*fonts, "Ag", font, 20, 1, std::nullopt).size.y;
    EXPECT_GT(line, 20.0f);
    EXPECT_LT(line, 30.0f);
    const TextLayout one = layout_text(*fonts, "aaa bbb ccc", font, 20, 1, std::nullopt);
    const float two_words = layout_text(*fonts, "aaa bbb", font, 20, 1, std::nullopt).size.x;

    struct Case {
        std::string text;
        std::optional<float> max;
        int lines;
    };
    // At a width of 1 the nine letters take nine lines, so the spaces at the breaks add none.
    const std::vector<Case> cases = {
        {"aaa bbb ccc", std::nullopt, 1},
        {"aaa bbb ccc", one.size.x, 1}, // exactly its own width: no wrap
        {"aaa bbb ccc", two_words, 2},
        {"aaa bbb ccc", 1.0f, 9}, // narrower than a glyph: one per line
        {"aaa\nbbb", std::nullopt, 2},
        {"aaa\n\nbbb", std::nullopt, 3},
        {"aaaaaaaaaaaaaaaaaaaa", 40.0f, 0}, // broken inside the word; lines checked below
    };
    for (const Case& c : cases) {
        const TextLayout t = layout_text(*fonts, c.text, font, 20, 1, c.max);
        if (c.lines > 0) {
            EXPECT_FLOAT_EQ(t.size.y, line * static_cast<float>(c.lines)) << c.text;
        }
        // With a limit of 1 even a single glyph is wider than allowed, so the width check applies
        // just to realistic limits.
        if (c.max && *c.max > 10.0f) {
            EXPECT_LE(t.size.x, *c.max) << c.text;
        }
    }
    const TextLayout long_word = layout_text(*fonts, "aaaaaaaaaaaaaaaaaaaa", font, 20, 1, 40.0f);
    // Three lines would need seven letters on one of them, each under 40 / 7 = 5.7 px wide.
    EXPECT_GE(long_word.size.y, line * 4);
    EXPECT_EQ(long_word.glyphs.size(), 20u);
    // Trailing spaces take no width.
    EXPECT_EQ(layout_text(*fonts, "aaa   ", font, 20, 1, std::nullopt).size.x,
              layout_text(*fonts, "aaa", font, 20, 1, std::nullopt).size.x);
}

TEST_F(Text, ScaleKeepsLogicalSizeAndSharpensGlyphs) {
    const TextLayout a = layout_text(*fonts, "Settings", font, 20, 1, std::nullopt);
    const TextLayout b = layout_text(*fonts, "Settings", font, 20, 2, std::nullopt);
    EXPECT_NEAR(a.size.x, b.size.x, 3.0f);
    EXPECT_NEAR(a.size.y, b.size.y, 1.0f);
    // Region sizes are in atlas pixels, so they grow with the scale while the layout size stays in
    // logical units.
    EXPECT_GT(b.glyphs[0].region.h, a.glyphs[0].region.h);
}

TEST_F(Text, SteadyTextRasterizesNothingNew) {
    (void)layout_text(*fonts, "Join Server", font, 22, 1, std::nullopt);
    const auto first = fonts->glyphs_rasterized();
    EXPECT_GT(first, 0u);
    // Taking the flag also clears it, so dirty() further down reports just what the repeated
    // layouts did.
    ASSERT_TRUE(fonts->atlas().take_dirty());
    for (int i = 0; i < 3; ++i)
        (void)layout_text(*fonts, "Join Server", font, 22, 1, std::nullopt);
    EXPECT_EQ(fonts->glyphs_rasterized(), first);
    EXPECT_FALSE(fonts->atlas().dirty());
    // A new size is a new rasterization.
    (void)layout_text(*fonts, "J", font, 23, 1, std::nullopt);
    EXPECT_EQ(fonts->glyphs_rasterized(), first + 1);
}

TEST(Atlas, PacksWithoutOverlapAndGrows) {
    // Width 64, starting height 16, height limit 64. At most six 10-pixel squares fit side by
    // side, so 20 of them need four rows and force the atlas to grow past 32.
    GlyphAtlas atlas(64, 16, 64);
    std::vector<std::uint8_t> px(10 * 10, 200);
    std::vector<AtlasRegion> got;
    for (int i = 0; i < 20; ++i) {
        auto r = atlas.insert(10, 10, px.data(), 10);
        ASSERT_TRUE(r) << i;
        got.push_back(*r);
    }
    EXPECT_GE(atlas.height(), 32);
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = i + 1; j < got.size(); ++j) {
            const auto& a = got[i];
            const auto& b = got[j];
            // Two rectangles are apart if one ends at or before the other's start on either axis;
            // touching edges are allowed.
            const bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    // Full at max height: refuses instead of overwriting.
    for (int i = 0; i < 40; ++i)
        (void)atlas.insert(10, 10, px.data(), 10);
    // Even without gaps, 64 x 64 holds 6 x 6 = 36 squares, and 60 have been offered by now.
    EXPECT_FALSE(atlas.insert(10, 10, px.data(), 10));
    EXPECT_FALSE(atlas.insert(100, 1, px.data(), 100));
}

} // namespace
} // namespace engine::ui

namespace engine::ui {
namespace {

TEST(TextCache, ReusesLayoutsAndDropsUnusedOnes) {
    auto fonts = FontSystem::create();
    const FontId font = *fonts->load_font(BRIMLOW_SYSTEM_FONT);
    TextLayoutCache cache;
    const TextLayout* a = &cache.get(*fonts, "Login", font, 20, 1, std::nullopt);
    const TextLayout* b = &cache.get(*fonts, "Login", font, 20, 1, std::nullopt);
    // The same address means the second call returned the stored layout.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->glyphs.size(), 5u);
    const TextLayout& wrapped = cache.get(*fonts, "Login Login", font, 20, 1, 60.0f);
    // Reads `a` after another entry was added, so the cache must keep existing entries in place as
    // it grows.
    EXPECT_GT(wrapped.size.y, a->size.y); // the width is part of the key
    EXPECT_EQ(cache.size(), 2u);
    cache.end_frame();
    (void)cache.get(*fonts, "Login", font, 20, 1, std::nullopt);
    cache.end_frame(); // the wrapped text was not asked for in this frame
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
} // namespace engine::ui

namespace engine::ui {
namespace {

static_assert(sizeof(PositionedGlyph) == 16, "a laid-out glyph takes 16 bytes");

class TextBounds : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = FontSystem::create();
        ASSERT_TRUE(fonts);
        font = *fonts->load_font(BRIMLOW_SYSTEM_FONT);
    }
    std::unique_ptr<FontSystem> fonts;
    FontId font{};
};

// The window is larger than these texts, even wrapped at 60, so the extent must cut nothing and
// change no position.
TEST_F(TextBounds, TextWithinTheExtentLaysOutExactlyAsWithoutOne) {
    const glm::vec2 window{1280.0f, 720.0f};
    for (const char* text :
         {"Ann [3]", "aaa bbb ccc\nddd", "No characters yet \xe2\x80\x94 create one!"})
        for (std::optional<float> wrap : {std::optional<float>{}, std::optional<float>{60.0f}}) {
            const TextLayout free = layout_text(*fonts, text, font, 20, 1.5f, wrap);
            const TextLayout bounded = layout_text(*fonts, text, font, 20, 1.5f, wrap, window);
            EXPECT_EQ(bounded.size, free.size) << text;
            ASSERT_EQ(bounded.glyphs.size(), free.glyphs.size()) << text;
            for (std::size_t i = 0; i < free.glyphs.size(); ++i)
                EXPECT_EQ(bounded.glyphs[i].pos, free.glyphs[i].pos) << text;
        }
}

TEST_F(TextBounds, AHugeTextCostsWhatTheExtentShows) {
    const glm::vec2 window{420.0f, 300.0f};
    std::string words;
    while (words.size() < 1000000)
        words += "lorem ipsum dolor sit amet ";
    const std::string one_word(1000000, 'x');
    std::string many_lines;
    while (many_lines.size() < 1000000)
        many_lines += std::string(300, 'y') + "\n";
    struct Case {
        const char* name;
        // A reference avoids copying a megabyte per case; the strings are locals declared earlier
        // and outlive the table.
        const std::string& text;
        std::optional<float> wrap;
        // False for the unwrapped single word, which is one line high; the other texts run past
        // the window's bottom.
        bool fills_height;
    };
    const Case cases[] = {
        {"words, wrapped", words, 420.0f, true},
        {"one word, wrapped", one_word, 420.0f, true},
        {"one word, one line", one_word, std::nullopt, false},
        {"long lines", many_lines, std::nullopt, true},
    };
    const float line = layout_text(*fonts, "Ag", font, 14, 1, std::nullopt).size.y;
    // Glyphs at least 2 px wide: a window's worth is a few thousand, whatever the text's length.
    const std::size_t screenful = static_cast<std::size_t>(window.x / 2.0f * window.y / line);
    for (const Case& c : cases) {
        const TextLayout t = layout_text(*fonts, c.text, font, 14, 1, c.wrap, window);
        EXPECT_LE(t.glyphs.size(), screenful) << c.name;
        EXPECT_GT(t.glyphs.size(), 0u) << c.name;
        EXPECT_LE(t.size.x, window.x + 1.0f) << c.name;
        // One line of slack, since the last line may cross the bottom edge.
        EXPECT_LE(t.size.y, window.y + line) << c.name;
        EXPECT_GE(t.size.y, c.fills_height ? window.y - line : line) << c.name;
        for (const PositionedGlyph& g : t.glyphs) {
            EXPECT_LT(g.pos.x, window.x) << c.name;
            EXPECT_LT(g.pos.y, window.y) << c.name;
        }
    }
}

TEST_F(TextBounds, CharactersTheFontLacksShareOneGlyph) {
    // Private-use characters: none of them is in the font.
    std::string text;
    // Encodes each code point as four UTF-8 bytes by hand; 0xF0000 becomes F3 B0 80 80.
    for (char32_t c = 0xF0000; c < 0xF0000 + 5000; ++c) {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::size_t before = fonts->glyphs_cached();
    (void)layout_text(*fonts, text, font, 20, 1, std::nullopt);
    // One extra entry is allowed for the shared missing-character glyph.
    EXPECT_LE(fonts->glyphs_cached(), before + 1);
}

TEST_F(TextBounds, TheLayoutCacheStaysWithinItsBudget) {
    TextLayoutCache cache;
    // One byte over the limit, the shortest length that must not be kept.
    const std::string long_text(TextLayoutCache::kMaxCachedText + 1, 'z');
    (void)cache.get(*fonts, long_text, font, 20, 1, 400.0f, glm::vec2{1280, 720});
    EXPECT_EQ(cache.size(), 0u) << "a text that long is laid out, not kept";

    // Many distinct texts within one frame: the cache stops growing at its budget.
    std::string text(4000, 'q');
    for (int i = 0; i < 20000; ++i) {
        // Overwrites as many characters as the number has digits, so the length stays 4000. As i
        // rises its digit count does not shrink, so no old digits remain and each text is
        // distinct.
        text.replace(0, std::to_string(i).size(), std::to_string(i));
        const TextLayout& t = cache.get(*fonts, text, font, 20, 1, 600.0f, glm::vec2{1280, 720});
        EXPECT_GT(t.glyphs.size(), 0u);
        // FAIL leaves the test at once, so an overrun is reported once and not on each later pass.
        if (cache.bytes() > TextLayoutCache::kMaxCachedBytes) FAIL() << cache.bytes();
    }
    EXPECT_LE(cache.bytes(), TextLayoutCache::kMaxCachedBytes);
    cache.end_frame();
    // The first call ends the frame that used the entries; the second ends a frame in which none
    // was asked for, which empties the cache.
    cache.end_frame();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

} // namespace
} // namespace engine::ui
