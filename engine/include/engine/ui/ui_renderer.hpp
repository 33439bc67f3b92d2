#pragma once

// UI drawing, GPU half (OpenGL 3.3 core): draws UiGeometry over the current framebuffer in one
// pass, after the 3D scene. Rounded boxes and borders come from a signed distance in the fragment
// shader; glyphs sample the atlas (unit 0), images their own texture (unit 1). Depth test and
// culling are off, blending is premultiplied alpha, sRGB framebuffer conversion is off (UI colours
// are already sRGB).
// Use: create() with a current context; each frame sync_atlas() then draw().

#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

namespace engine::ui {

class UiRenderer {
public:
    // Compiles the shaders and creates the buffers; none without a working GL 3.3 context.
    static std::unique_ptr<UiRenderer> create();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Uploads what changed in the atlas since the last call; false when nothing was uploaded.
    bool sync_atlas(GlyphAtlas& atlas);
    // Draws the batches over a framebuffer of the given physical size.
    void draw(const UiGeometry& geometry, glm::ivec2 framebuffer_size);

    // Texture uploads made to the atlas so far (a steady frame adds none).
    std::uint64_t atlas_uploads() const { return atlas_uploads_; }
    // Draw calls issued by the last draw().
    unsigned last_draw_calls() const { return last_draw_calls_; }

private:
    UiRenderer() = default;

    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    unsigned atlas_tex_ = 0;
    unsigned white_tex_ = 0;
    int atlas_w_ = 0;
    int atlas_h_ = 0;
    std::uint32_t atlas_generation_ = ~0u;
    int u_viewport_ = -1;
    std::uint64_t atlas_uploads_ = 0;
    unsigned last_draw_calls_ = 0;
};

} // namespace engine::ui
