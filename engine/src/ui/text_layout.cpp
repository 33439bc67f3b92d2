#include "engine/ui/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

// Decodes the character starting at byte `i`: a malformed sequence is U+FFFD over one byte.
char32_t next_char(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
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
        ++i;
        return U'\uFFFD';
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

} // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(next_char(text, i));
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
            // The atlas is at most 65535 texels on a side, so its regions fit 16 bits.
            out.glyphs.push_back(
                {{left / scale, top / scale},
                 {static_cast<std::uint16_t>(g.region.x), static_cast<std::uint16_t>(g.region.y),
                  static_cast<std::uint16_t>(g.region.w), static_cast<std::uint16_t>(g.region.h)}});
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

bool ends_word(char32_t c) {
    return is_space(c) || c == U'\n' || c == U'\r';
}

} // namespace

TextLayout layout_text(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                       float scale, std::optional<float> max_width,
                       std::optional<glm::vec2> extent) {
    TextLayout out;
    if (text.empty() || !fonts.has_font(font)) return out;
    scale = scale > 0.0f ? scale : 1.0f;
    const int px = std::max(1, static_cast<int>(std::lround(font_size * scale)));
    const LineMetrics lm = fonts.line_metrics(font, px);
    Builder b{fonts, font, px, scale, std::round(lm.ascender), std::round(lm.line_height), out};
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A hair of slack so a box sized to a measured line re-wraps the same way.
    const float limit = max_width ? *max_width * scale + 0.01f : inf;
    // What can be seen, in physical px: lines starting below it and glyphs right of it are not
    // laid out.
    const float right = extent ? std::max(0.0f, extent->x) * scale : inf;
    const float bottom = extent ? std::max(0.0f, extent->y) * scale : inf;
    bool clipped_right = false;
    bool clipped_below = false;
    const auto below = [&] {
        clipped_below = static_cast<float>(b.line) * b.line_height >= bottom;
        return clipped_below;
    };

    // Skips the rest of a line that runs past the right edge: nothing more of it shows.
    const auto skip_line = [&](std::size_t& i) {
        clipped_right = true;
        const std::size_t nl = text.find('\n', i);
        i = nl == std::string_view::npos ? text.size() : nl;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (below()) break;
        const std::size_t at = i;
        const char32_t c = next_char(text, i);
        if (c == U'\n') {
            if (clipped_right) b.line_width = right;
            clipped_right = false;
            b.new_line();
            continue;
        }
        if (c == U'\r') continue;
        if (b.pen > right) {
            i = at;
            skip_line(i);
            continue;
        }
        if (is_space(c)) {
            b.put(c);
            continue;
        }
        // A word: measure it, wrap before it if it does not fit on a started line. Measuring
        // stops once the answer is known: the word is wider than a line, or runs out of sight.
        i = at;
        std::size_t end = i;
        float word = 0.0f;
        std::uint32_t before = b.prev;
        while (end < text.size() && word <= limit && b.pen + word <= right) {
            std::size_t next = end;
            const char32_t w = next_char(text, next);
            if (ends_word(w)) break;
            word += b.advance_of(w, before);
            before = fonts.glyph(font, w, px).glyph_index;
            end = next;
        }
        if (b.line_width > 0.0f && b.pen + word > limit) b.new_line();
        while (i < text.size()) {
            std::size_t next = i;
            const char32_t w = next_char(text, next);
            if (ends_word(w)) break;
            if (b.pen > right) {
                skip_line(i);
                break;
            }
            // Breaks inside a word only when it alone is wider than a line.
            if (b.line_width > 0.0f && b.pen + b.advance_of(w, b.prev) > limit && word > limit)
                b.new_line();
            if (below()) break;
            b.put(w);
            i = next;
        }
    }
    if (clipped_right) b.line_width = right;
    b.max_width = std::max(b.max_width, b.line_width);
    // A line cut off below was never started.
    const int lines = clipped_below ? b.line : b.line + 1;
    out.size = {std::ceil(b.max_width) / scale, static_cast<float>(lines) * b.line_height / scale};
    return out;
}

std::size_t TextLayoutCache::cost(const std::string& key, const TextLayout& layout) {
    return key.size() + layout.glyphs.capacity() * sizeof(PositionedGlyph) + sizeof(Entry);
}

const TextLayout& TextLayoutCache::get(FontSystem& fonts, std::string_view text, FontId font,
                                       float font_size, float scale, std::optional<float> max_width,
                                       std::optional<glm::vec2> extent) {
    if (text.size() > kMaxCachedText) {
        uncached_ = layout_text(fonts, text, font, font_size, scale, max_width, extent);
        return uncached_;
    }
    const float params[6] = {static_cast<float>(font.index),
                             font_size,
                             scale,
                             max_width ? *max_width : -1.0f,
                             extent ? extent->x : -1.0f,
                             extent ? extent->y : -1.0f};
    key_.assign(reinterpret_cast<const char*>(params), sizeof params);
    key_.append(text);
    auto it = entries_.find(key_);
    if (it == entries_.end()) {
        TextLayout layout = layout_text(fonts, text, font, font_size, scale, max_width, extent);
        const std::size_t need = cost(key_, layout);
        if (bytes_ + need > kMaxCachedBytes) {
            std::erase_if(entries_, [this](const auto& kv) {
                if (kv.second.used >= frame_) return false;
                bytes_ -= cost(kv.first, kv.second.layout);
                return true;
            });
        }
        if (bytes_ + need > kMaxCachedBytes) {
            uncached_ = std::move(layout);
            return uncached_;
        }
        bytes_ += need;
        it = entries_.emplace(key_, Entry{std::move(layout), 0}).first;
    }
    it->second.used = frame_;
    return it->second.layout;
}

void TextLayoutCache::end_frame() {
    std::erase_if(entries_, [this](const auto& kv) {
        if (kv.second.used >= frame_) return false;
        bytes_ -= cost(kv.first, kv.second.layout);
        return true;
    });
    ++frame_;
}

} // namespace engine::ui
