#pragma once

// Glyph atlas: one 8-bit coverage bitmap on the CPU into which glyphs are packed in shelves, with
// the region changed since the last upload. The renderer uploads only that region and clears it,
// so a frame that adds no glyph uploads nothing.

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::ui {

struct AtlasRegion {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class GlyphAtlas {
public:
    // An empty atlas of the given size (grows in height when full, up to max_height).
    explicit GlyphAtlas(int width = 1024, int height = 512, int max_height = 4096);

    // Reserves a w x h cell and copies the coverage rows into it; none when the atlas is full.
    std::optional<AtlasRegion> insert(int w, int h, const std::uint8_t* pixels, int pitch);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // The region written since the last take_dirty (none if unchanged); true size change included.
    std::optional<AtlasRegion> dirty() const { return dirty_; }
    // Returns and clears the dirty region; the caller uploads it.
    std::optional<AtlasRegion> take_dirty();
    // Bumped when the bitmap is reallocated, so the GPU texture must be recreated.
    std::uint32_t generation() const { return generation_; }

private:
    void mark(const AtlasRegion& r);

    int width_;
    int height_;
    int max_height_;
    std::vector<std::uint8_t> pixels_;
    int shelf_x_ = 1;
    int shelf_y_ = 1;
    int shelf_h_ = 0;
    std::optional<AtlasRegion> dirty_;
    std::uint32_t generation_ = 0;
};

} // namespace engine::ui
