#pragma once

// Text layout: UTF-8 text into positioned glyphs, left-aligned, with line breaks ("\n") honoured
// and greedy wrapping at spaces when a maximum width is given (a word longer than the width is
// broken between characters). Spaces at the end of a line take no width. Sizes are logical pixels;
// glyphs are placed on the physical pixel grid of the given scale factor. An empty text measures
// 0 x 0.
//
// Cost: a laid-out glyph takes 16 bytes, and text is laid out only as far as it can be seen.
// With an extent (the UI passes the window's size), lines that start below it are neither laid
// out nor measured, and on a line glyphs past its right edge are skipped up to the next line
// break; the text then measures at most about the extent. A text within the extent lays out
// exactly as without one, so only text that could never be seen whole is affected, and the
// time and memory a text costs follow the area it covers on screen, not its length.

#include "engine/ui/font_system.hpp"
#include "engine/ui/rect.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// Where a glyph's coverage lies in the atlas, in texels.
struct GlyphRegion {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t w = 0;
    std::uint16_t h = 0;
};

// One glyph to draw: its top-left corner and its coverage. Its size in logical px is the
// region's size divided by the scale factor it was laid out at.
struct PositionedGlyph {
    glm::vec2 pos{0.0f, 0.0f}; // logical px, relative to the text box's top-left corner
    GlyphRegion region{};
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs{};
    glm::vec2 size{0.0f, 0.0f};
};

// Decodes UTF-8; each malformed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Lays out text in a font at a logical size; max_width (logical px) wraps lines, extent
// (logical px) bounds what is laid out (see above).
TextLayout layout_text(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                       float scale, std::optional<float> max_width,
                       std::optional<glm::vec2> extent = std::nullopt);

// Remembers layouts between frames so unchanged text is not laid out again; entries not used
// for a whole frame are dropped at end_frame(). Bounded: texts longer than kMaxCachedText bytes
// are laid out on every call instead of kept, and past kMaxCachedBytes (text and glyphs of all
// entries) layouts not used in this frame are dropped first, then new ones go uncached.
class TextLayoutCache {
public:
    static constexpr std::size_t kMaxCachedText = 64 * 1024;
    static constexpr std::size_t kMaxCachedBytes = 8 * 1024 * 1024;

    // The layout of text with these settings, from the cache when present. The reference is
    // valid until the next call.
    const TextLayout& get(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                          float scale, std::optional<float> max_width,
                          std::optional<glm::vec2> extent = std::nullopt);
    // Ends a frame: forgets layouts not asked for since the previous call.
    void end_frame();
    std::size_t size() const { return entries_.size(); }
    // Bytes the entries hold (keys and glyphs), as counted against kMaxCachedBytes.
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        TextLayout layout;
        std::uint64_t used = 0;
    };
    static std::size_t cost(const std::string& key, const TextLayout& layout);
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;
    TextLayout uncached_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
};

} // namespace engine::ui
