/*
 * Loads fonts through FreeType and answers for glyphs, line metrics and kerning by font and pixel
 * size. A glyph is rasterised on first request, packed into the atlas and cached, so later
 * requests are a map lookup. load_font has to come first, because a FontId is an index into the
 * list of faces. One FT_Face serves all sizes of a font, so code that depends on the size sets it
 * before use.
 */
#include "engine/ui/font_system.hpp"

#include "engine/platform/files.hpp"
#include "engine/platform/utf8_path.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace engine::ui {

// Owns a FreeType face and the file bytes behind it. The destructor body runs before the members
// are destroyed, so FreeType lets go of the bytes before they are freed.
struct FontSystem::Face {
    // FreeType reads the face from these bytes for as long as it lives.
    std::string bytes;
    FT_Face face = nullptr;
    // Last size given to FreeType. 0 means none yet and matches no request, since callers clamp to
    // at least 1.
    int current_size = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Font from bit 48, size in bits 32 to 47, character below: font 1, size 16 and 'A' give
// 0x0001001000000041.
std::uint64_t glyph_key(FontId font, char32_t ch, int pixel_size) {
    return (static_cast<std::uint64_t>(font.index) << 48) ^
           (static_cast<std::uint64_t>(pixel_size & 0xffff) << 32) ^ static_cast<std::uint64_t>(ch);
}

} // namespace

std::unique_ptr<FontSystem> FontSystem::create() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return nullptr;
    std::unique_ptr<FontSystem> fs(new FontSystem());
    fs->library_ = lib;
    return fs;
}

FontSystem::~FontSystem() {
    // Faces go before the library: FT_Done_FreeType destroys the faces it still holds, and ~Face
    // would then free them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::optional<FontId> FontSystem::load_font(const std::string& path) {
    // Read here rather than by FreeType, whose narrow file names miss non-ASCII folders on Windows.
    auto bytes = read_file(path_from_utf8(path));
    if (!bytes) return std::nullopt;
    auto f = std::make_unique<Face>();
    f->bytes = std::move(*bytes.value);
    // The bytes already sit in the heap-allocated Face here, so their address holds when f moves
    // into the list.
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_),
                           reinterpret_cast<const FT_Byte*>(f->bytes.data()),
                           static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0)
        return std::nullopt;
    // Glyphs are drawn at whatever size is asked for and kerning divides by units_per_EM, which
    // has meaning only for scalable fonts.
    if (!FT_IS_SCALABLE(f->face)) return std::nullopt;
    faces_.push_back(std::move(f));
    return FontId{static_cast<std::uint32_t>(faces_.size() - 1)};
}

void FontSystem::set_size(Face& face, int pixel_size) {
    if (face.current_size == pixel_size) return;
    FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixel_size));
    face.current_size = pixel_size;
}

const GlyphInfo& FontSystem::glyph(FontId font, char32_t ch, int pixel_size) {
    pixel_size = std::max(1, pixel_size);
    std::uint64_t key = glyph_key(font, ch, pixel_size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    GlyphInfo info;
    Face& face = *faces_[font.index];
    info.glyph_index = FT_Get_Char_Index(face.face, static_cast<FT_ULong>(ch));
    if (info.glyph_index == 0) {
        // Every character the font lacks shares its one missing-glyph entry, so the cache
        // holds at most the font's own characters whatever a text throws at it.
        key = glyph_key(font, kMissingGlyph, pixel_size);
        if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    }
    set_size(face, pixel_size);
    // A glyph that fails to load is cached all the same, so it is not tried again on each request.
    if (FT_Load_Glyph(face.face, info.glyph_index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType gives advances in 1/64 pixel: 640 is 10 pixels.
        info.advance = static_cast<float>(slot->advance.x) / 64.0f;
        info.bearing_x = static_cast<float>(slot->bitmap_left);
        info.bearing_y = static_cast<float>(slot->bitmap_top);
        // A space has an advance but no bitmap, so it takes no atlas room.
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            if (auto r = atlas_.insert(static_cast<int>(bm.width), static_cast<int>(bm.rows),
                                       bm.buffer, bm.pitch))
                info.region = *r;
        }
        ++rasterized_;
    }
    return glyphs_.emplace(key, info).first->second;
}

LineMetrics FontSystem::line_metrics(FontId font, int pixel_size) {
    Face& face = *faces_[font.index];
    set_size(face, std::max(1, pixel_size));
    const FT_Size_Metrics& m = face.face->size->metrics;
    return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.height) / 64.0f};
}

float FontSystem::kerning(FontId font, std::uint32_t left, std::uint32_t right, int pixel_size) {
    Face& face = *faces_[font.index];
    if (!FT_HAS_KERNING(face.face) || left == 0 || right == 0) return 0.0f;
    // The pixel size is left out of the key because the cached value is in font units, which hold
    // at any size.
    const std::uint64_t key = (static_cast<std::uint64_t>(font.index) << 48) ^
                              (static_cast<std::uint64_t>(left) << 24) ^ right;
    auto it = kerning_.find(key);
    if (it == kerning_.end()) {
        // Pairs are many more than glyphs: past the bound the cache starts afresh.
        if (kerning_.size() >= kMaxKerningPairs) kerning_.clear();
        FT_Vector k{};
        const float units = FT_Get_Kerning(face.face, left, right, FT_KERNING_UNSCALED, &k) == 0
                                ? static_cast<float>(k.x)
                                : 0.0f;
        it = kerning_.emplace(key, units).first;
    }
    // Font units become pixels through the em: -100 units at 20 pixels with 1000 units per em is
    // -2.
    if (it->second == 0.0f) return 0.0f;
    // Rounded to whole pixels so glyphs stay on the pixel grid.
    return std::round(it->second * static_cast<float>(pixel_size) /
                      static_cast<float>(face.face->units_per_EM));
}

} // namespace engine::ui
