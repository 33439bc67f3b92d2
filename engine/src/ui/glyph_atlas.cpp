/*
 * Packs glyph bitmaps left to right on shelves in a one-byte-per-texel image that doubles in
 * height when full. Changes gather in one rectangle, which take_dirty hands over and clears, so a
 * caller can copy just that part.
 */
#include "engine/ui/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace engine::ui {

namespace {
constexpr int kPad = 1; // keeps bilinear sampling from bleeding neighbours in
}

GlyphAtlas::GlyphAtlas(int width, int height, int max_height)
    : width_(width), height_(height), max_height_(std::max(height, max_height)),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
    // A fully covered texel at (0,0) lets solid quads share the text texture.
    pixels_[0] = 255;
    mark({0, 0, 1, 1});
}

std::optional<AtlasRegion> GlyphAtlas::insert(int w, int h, const std::uint8_t* pixels, int pitch) {
    if (w < 0 || h < 0 || w + 2 * kPad > width_) return std::nullopt;
    if (shelf_x_ + w + kPad > width_) {
        // The next shelf starts below the tallest glyph of this one.
        shelf_y_ += shelf_h_ + kPad;
        shelf_x_ = kPad;
        shelf_h_ = 0;
    }
    // Only the height grows: the row length stays, so earlier regions remain valid in texels.
    // Coordinates divided by the height do not, and generation_ tells of that.
    while (shelf_y_ + h + kPad > height_) {
        if (height_ * 2 > max_height_) return std::nullopt;
        height_ *= 2;
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        ++generation_;
        dirty_ = AtlasRegion{0, 0, width_, height_};
    }
    const AtlasRegion r{shelf_x_, shelf_y_, w, h};
    for (int row = 0; row < h; ++row) {
        std::memcpy(&pixels_[static_cast<std::size_t>((r.y + row) * width_ + r.x)],
                    pixels + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(w));
    }
    shelf_x_ += w + kPad;
    shelf_h_ = std::max(shelf_h_, h);
    if (w > 0 && h > 0) mark(r);
    return r;
}

std::optional<AtlasRegion> GlyphAtlas::take_dirty() {
    auto d = dirty_;
    dirty_.reset();
    return d;
}

// Widens the pending rectangle to cover both areas, including untouched texels between them.
void GlyphAtlas::mark(const AtlasRegion& r) {
    if (!dirty_) {
        dirty_ = r;
        return;
    }
    const int x0 = std::min(dirty_->x, r.x), y0 = std::min(dirty_->y, r.y);
    const int x1 = std::max(dirty_->x + dirty_->w, r.x + r.w);
    const int y1 = std::max(dirty_->y + dirty_->h, r.y + r.h);
    dirty_ = AtlasRegion{x0, y0, x1 - x0, y1 - y0};
}

} // namespace engine::ui
