#include "engine/ui/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xe0) == 0xc0) {
            len = 2;
            cp = b0 & 0x1f;
        } else if ((b0 & 0xf0) == 0xe0) {
            len = 3;
            cp = b0 & 0x0f;
        } else if ((b0 & 0xf8) == 0xf0) {
            len = 4;
            cp = b0 & 0x07;
        }
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3f);
        }
        // Reject overlong forms, surrogates and values past Unicode.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

namespace {

bool is_space(char32_t c) {
    return c == U' ' || c == U'\t';
}

struct Builder {
    FontSystem& fonts;
    FontId font;
    int px;
    float scale;
    float ascender;
    float line_height;
    TextLayout& out;
    float pen = 0.0f;        // physical px on the current line
    float line_width = 0.0f; // up to the last non-space glyph
    float max_width = 0.0f;
    int line = 0;
    std::uint32_t prev = 0;

    float advance_of(char32_t c, std::uint32_t before) {
        const GlyphInfo& g = fonts.glyph(font, c, px);
        return fonts.kerning(font, before, g.glyph_index, px) + g.advance;
    }

    void put(char32_t c) {
        const GlyphInfo& g = fonts.glyph(font, c, px);
        pen += fonts.kerning(font, prev, g.glyph_index, px);
        if (!is_space(c) && g.region.w > 0 && g.region.h > 0) {
            const float top = static_cast<float>(line) * line_height + ascender - g.bearing_y;
            const float left = std::round(pen) + g.bearing_x;
            out.glyphs.push_back(
                {Rect{left / scale, top / scale, static_cast<float>(g.region.w) / scale,
                      static_cast<float>(g.region.h) / scale},
                 g.region});
        }
        pen += g.advance;
        if (!is_space(c)) line_width = pen;
        prev = g.glyph_index;
    }

    void new_line() {
        max_width = std::max(max_width, line_width);
        pen = 0.0f;
        line_width = 0.0f;
        prev = 0;
        ++line;
    }
};

} // namespace

TextLayout layout_text(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                       float scale, std::optional<float> max_width) {
    TextLayout out;
    if (text.empty() || !fonts.has_font(font)) return out;
    scale = scale > 0.0f ? scale : 1.0f;
    const int px = std::max(1, static_cast<int>(std::lround(font_size * scale)));
    const LineMetrics lm = fonts.line_metrics(font, px);
    Builder b{fonts, font, px, scale, std::round(lm.ascender), std::round(lm.line_height), out};
    // A hair of slack so a box sized to a measured line re-wraps the same way.
    const float limit =
        max_width ? *max_width * scale + 0.01f : std::numeric_limits<float>::infinity();

    const std::u32string cps = decode_utf8(text);
    std::size_t i = 0;
    while (i < cps.size()) {
        const char32_t c = cps[i];
        if (c == U'\n') {
            b.new_line();
            ++i;
            continue;
        }
        if (c == U'\r') {
            ++i;
            continue;
        }
        if (is_space(c)) {
            b.put(c);
            ++i;
            continue;
        }
        // A word: measure it, wrap before it if it does not fit on a started line.
        std::size_t end = i;
        float word = 0.0f;
        std::uint32_t before = b.prev;
        while (end < cps.size() && !is_space(cps[end]) && cps[end] != U'\n' && cps[end] != U'\r') {
            word += b.advance_of(cps[end], before);
            before = fonts.glyph(font, cps[end], px).glyph_index;
            ++end;
        }
        if (b.line_width > 0.0f && b.pen + word > limit) b.new_line();
        for (; i < end; ++i) {
            // Breaks inside a word only when it alone is wider than a line.
            if (b.line_width > 0.0f && b.pen + b.advance_of(cps[i], b.prev) > limit && word > limit)
                b.new_line();
            b.put(cps[i]);
        }
    }
    b.max_width = std::max(b.max_width, b.line_width);
    out.size = {std::ceil(b.max_width) / scale,
                static_cast<float>(b.line + 1) * b.line_height / scale};
    return out;
}

const TextLayout& TextLayoutCache::get(FontSystem& fonts, std::string_view text, FontId font,
                                       float font_size, float scale,
                                       std::optional<float> max_width) {
    const float params[4] = {static_cast<float>(font.index), font_size, scale,
                             max_width ? *max_width : -1.0f};
    key_.assign(reinterpret_cast<const char*>(params), sizeof params);
    key_.append(text);
    auto it = entries_.find(key_);
    if (it == entries_.end())
        it = entries_
                 .emplace(key_,
                          Entry{layout_text(fonts, text, font, font_size, scale, max_width), 0})
                 .first;
    it->second.used = frame_;
    return it->second.layout;
}

void TextLayoutCache::end_frame() {
    std::erase_if(entries_, [this](const auto& kv) { return kv.second.used < frame_; });
    ++frame_;
}

} // namespace engine::ui
