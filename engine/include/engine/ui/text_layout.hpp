#pragma once

// Text layout: UTF-8 text into positioned glyphs, left-aligned, with line breaks ("\n") honoured
// and greedy wrapping at spaces when a maximum width is given (a word longer than the width is
// broken between characters). Spaces at the end of a line take no width. Sizes are logical pixels;
// glyphs are placed on the physical pixel grid of the given scale factor. An empty text measures
// 0 x 0.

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

struct PositionedGlyph {
    Rect rect{};          // logical px, relative to the text box's top-left corner
    AtlasRegion region{}; // coverage in the atlas
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs{};
    glm::vec2 size{0.0f, 0.0f};
};

// Decodes UTF-8; each malformed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Lays out text in a font at a logical size; max_width (logical px) wraps lines.
TextLayout layout_text(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                       float scale, std::optional<float> max_width);

// Remembers layouts between frames so unchanged text is not laid out again; entries not used
// for a whole frame are dropped at end_frame().
class TextLayoutCache {
public:
    // The layout of text with these settings, from the cache when present.
    const TextLayout& get(FontSystem& fonts, std::string_view text, FontId font, float font_size,
                          float scale, std::optional<float> max_width);
    // Ends a frame: forgets layouts not asked for since the previous call.
    void end_frame();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        TextLayout layout;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;
    std::uint64_t frame_ = 1;
};

} // namespace engine::ui
