#pragma once

// Text layout: UTF-8 text into positioned glyphs, left-aligned, with line breaks ("\n") honoured
// and greedy wrapping at spaces when a maximum width is given (a word longer than the width is
// broken between characters). Spaces at the end of a line take no width. Sizes are logical pixels;
// glyphs are placed on the physical pixel grid of the given scale factor. An empty text measures
// 0 x 0.

#include "engine/ui/font_system.hpp"
#include "engine/ui/rect.hpp"

#include <optional>
#include <string>
#include <string_view>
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

} // namespace engine::ui
