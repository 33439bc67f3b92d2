#pragma once

// Fonts and glyphs: FreeType faces, a glyph cache and the glyph atlas.
//
// What it does: loads TrueType fonts, rasterizes each (font, character, pixel size) once into the
// atlas and answers its metrics from the cache afterwards; gives per-size line metrics and pair
// kerning. Pixel sizes here are physical pixels (logical size x scale factor). Bounded: the glyph
// cache holds only characters the font has (all others share one missing-glyph entry per size)
// and the kerning cache starts afresh past kMaxKerningPairs pairs, so no text can grow either
// beyond what the font and the sizes in use allow.
// What it does not: shaping beyond advance + kerning, bidirectional text, fallback fonts.
// Use: create(), load_font() (the first loaded font is the default, FontId{0}), then
// layout_text() (text_layout.hpp) or glyph().

#include "engine/ui/glyph_atlas.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui {

struct FontId {
    std::uint32_t index = 0;
    friend bool operator==(const FontId&, const FontId&) = default;
};

// One rasterized glyph in physical pixels.
struct GlyphInfo {
    std::uint32_t glyph_index = 0;
    AtlasRegion region{};
    float bearing_x = 0.0f; // pen to bitmap left
    float bearing_y = 0.0f; // baseline to bitmap top (up is positive)
    float advance = 0.0f;
};

struct LineMetrics {
    float ascender = 0.0f;
    float line_height = 0.0f;
};

class FontSystem {
public:
    // FreeType up and an empty atlas; none if FreeType fails to start.
    static std::unique_ptr<FontSystem> create();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // Loads a font file; none when it is missing or not a font.
    std::optional<FontId> load_font(const std::string& path);
    bool has_font(FontId f) const { return f.index < faces_.size(); }

    // The cached glyph for a character at a pixel size, rasterized on first use.
    const GlyphInfo& glyph(FontId font, char32_t ch, int pixel_size);
    // Ascender and line height at a pixel size.
    LineMetrics line_metrics(FontId font, int pixel_size);
    // Horizontal kerning between two glyph indices at a pixel size.
    float kerning(FontId font, std::uint32_t left, std::uint32_t right, int pixel_size);

    GlyphAtlas& atlas() { return atlas_; }
    // Count of glyphs rasterized since creation (a steady frame adds none).
    std::uint64_t glyphs_rasterized() const { return rasterized_; }
    // Glyphs held in the cache.
    std::size_t glyphs_cached() const { return glyphs_.size(); }

    static constexpr std::size_t kMaxKerningPairs = 65536;

private:
    // Cache key standing for every character the font lacks (not a Unicode value).
    static constexpr char32_t kMissingGlyph = 0xFFFFFFFF;
    FontSystem() = default;
    struct Face;
    void set_size(Face& face, int pixel_size);

    void* library_ = nullptr; // FT_Library, kept opaque in the header
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_; // pair -> font units (FreeType is slow)
    GlyphAtlas atlas_;
    std::uint64_t rasterized_ = 0;
};

} // namespace engine::ui
