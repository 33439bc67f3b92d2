/*
 * Turns laid-out UI nodes into vertex and index data in two steps. append_node breaks a node into
 * quads in paint order: box, image, text shadow, text. build_batches then scales the quads to
 * pixels, writes four vertices and six indices for each one it keeps, and groups them by image
 * texture. The order of the quads is preserved throughout, so what was appended later also comes
 * later in the index buffer.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Clamped before scaling, so colours out of range saturate instead of wrapping: 0.5 gives
// lround(127.5) = 128 and 1.7 gives 255.
std::uint8_t unorm8(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void put_color(std::uint8_t (&dst)[4], const Color& c) {
    dst[0] = unorm8(c.r);
    dst[1] = unorm8(c.g);
    dst[2] = unorm8(c.b);
    dst[3] = unorm8(c.a);
}

bool visible(const Color& c) {
    return c.a > 0.0f;
}

} // namespace

// A node without area can still add text, because glyphs are placed from text_origin and not from
// the rect.
void append_node(UiDrawList& list, const NodeVisual& n) {
    if (n.rect.w <= 0.0f || n.rect.h <= 0.0f) {
        if (!n.text) return;
    }
    // Some side must have width and some side a visible colour, otherwise a border alone does not
    // call for a box.
    const bool has_border =
        std::any_of(n.border.begin(), n.border.end(), [](float b) { return b > 0.0f; }) &&
        std::any_of(n.border_colors.begin(), n.border_colors.end(), visible);
    if (n.rect.w > 0.0f && n.rect.h > 0.0f && (visible(n.background) || has_border)) {
        UiQuad q;
        q.kind = QuadKind::Box;
        q.rect = n.rect;
        q.color = n.background;
        q.radius = n.radius;
        q.border = n.border;
        q.border_colors = n.border_colors;
        list.quads.push_back(q);
    }
    if (n.image && visible(n.image_tint)) {
        // The image fills the padding box, rounded like the node's inner edge.
        UiQuad q;
        // Borders are ordered left, top, right, bottom: a node 100 wide with 2 on the left and
        // right gives an image 96 wide.
        q.rect = {n.rect.x + n.border[0], n.rect.y + n.border[1],
                  n.rect.w - n.border[0] - n.border[2], n.rect.h - n.border[1] - n.border[3]};
        // Thick borders can use up the whole node, which leaves no room for the image.
        if (q.rect.w > 0.0f && q.rect.h > 0.0f) {
            q.kind = n.image->gl_name ? QuadKind::Image : QuadKind::Box;
            q.color = n.image_tint;
            q.texture = *n.image;
            // Corner i lies between sides i and i + 1, so corner 3 wraps round to side 0. The
            // wider of the two borders comes off the radius: 8 with borders of 2 and 3 leaves 5.
            for (std::size_t i = 0; i < 4; ++i)
                q.radius[i] =
                    std::max(0.0f, n.radius[i] - std::max(n.border[i], n.border[(i + 1) % 4]));
            list.quads.push_back(q);
        }
    }
    if (n.text) {
        auto glyphs = [&](glm::vec2 offset, const Color& color) {
            if (!visible(color)) return;
            for (const PositionedGlyph& g : n.text->glyphs) {
                UiQuad q;
                q.kind = QuadKind::Glyph;
                // Glyph quads take their size from the atlas region when batched.
                q.rect = {n.text_origin.x + offset.x + g.pos.x,
                          n.text_origin.y + offset.y + g.pos.y, 0.0f, 0.0f};
                q.color = color;
                q.uv = {static_cast<float>(g.region.x), static_cast<float>(g.region.y),
                        static_cast<float>(g.region.x + g.region.w),
                        static_cast<float>(g.region.y + g.region.h)};
                list.quads.push_back(q);
            }
        };
        // The shadow goes first so that the text lands on top of it.
        if (n.text_shadow) glyphs(n.text_shadow->offset, n.text_shadow->color);
        glyphs({0.0f, 0.0f}, n.text_color);
    }
}

void build_batches(const UiDrawList& list, float scale, glm::ivec2 atlas_size, UiGeometry& out) {
    out.vertices.clear();
    out.indices.clear();
    out.batches.clear();
    out.vertices.reserve(list.quads.size() * 4);
    out.indices.reserve(list.quads.size() * 6);
    // Zero for an empty atlas, which avoids a division by zero.
    const float inv_w = atlas_size.x > 0 ? 1.0f / static_cast<float>(atlas_size.x) : 0.0f;
    const float inv_h = atlas_size.y > 0 ? 1.0f / static_cast<float>(atlas_size.y) : 0.0f;

    std::optional<UiTexture> current; // image texture bound by the open batch, if any
    for (const UiQuad& q : list.quads) {
        float x0, y0, x1, y1;
        if (q.kind == QuadKind::Glyph) {
            // Glyph quads keep their exact texel size; only the origin snaps.
            x0 = std::round(q.rect.x * scale);
            y0 = std::round(q.rect.y * scale);
            // uv is still in atlas texels here, so its extent is the glyph's size in pixels: u
            // from 10 to 18 gives a quad 8 wide.
            x1 = x0 + (q.uv[2] - q.uv[0]);
            y1 = y0 + (q.uv[3] - q.uv[1]);
        } else {
            x0 = std::round(q.rect.x * scale);
            y0 = std::round(q.rect.y * scale);
            // The far edge is rounded rather than the width, so neighbours sharing an edge meet
            // exactly. At scale 1.5 a box from 1 to 3 covers pixels 2 to 5, and the next one
            // starts at 5.
            x1 = std::round((q.rect.x + q.rect.w) * scale);
            y1 = std::round((q.rect.y + q.rect.h) * scale);
        }
        if (x1 <= x0 || y1 <= y0) continue;

        const bool needs_texture = q.kind == QuadKind::Image;
        // Boxes and glyphs fit into any batch, so a new one opens only when an image needs a
        // texture other than the one already bound. Box, image A, glyph, image B makes two
        // batches: A joins the batch the box opened.
        if (out.batches.empty() || (needs_texture && current && !(*current == q.texture))) {
            out.batches.push_back({needs_texture ? q.texture : UiTexture{},
                                   static_cast<std::uint32_t>(out.indices.size()), 0});
            current = needs_texture ? std::optional<UiTexture>(q.texture) : std::nullopt;
        } else if (needs_texture && !current) {
            current = q.texture;
            out.batches.back().texture = q.texture;
        }

        UiVertex v{};
        const float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        v.half[0] = hw;
        v.half[1] = hh;
        // A corner radius is held to half the shorter side: a quad of 40 by 20 pixels caps it at
        // 10.
        const float max_r = std::min(hw, hh);
        for (int i = 0; i < 4; ++i) {
            v.radius[i] = std::clamp(q.radius[static_cast<std::size_t>(i)] * scale, 0.0f, max_r);
            v.border[i] = std::round(q.border[static_cast<std::size_t>(i)] * scale);
            put_color(v.border_color[i], q.border_colors[static_cast<std::size_t>(i)]);
        }
        put_color(v.color, q.color);
        switch (q.kind) {
        case QuadKind::Box:
            v.mode = 0.0f;
            break;
        case QuadKind::Image:
            v.mode = q.texture.linear_sampling ? 2.0f : 1.0f;
            break;
        case QuadKind::Glyph:
            v.mode = 3.0f;
            break;
        }
        float u0 = q.uv[0], v0 = q.uv[1], u1 = q.uv[2], v1 = q.uv[3];
        // Only glyph coordinates are in texels; the other kinds pass theirs through unchanged.
        if (q.kind == QuadKind::Glyph) {
            u0 *= inv_w;
            u1 *= inv_w;
            v0 *= inv_h;
            v1 *= inv_h;
        }
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        const float xs[4] = {x0, x1, x1, x0};
        const float ys[4] = {y0, y0, y1, y1};
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            v.pos[0] = xs[k];
            v.pos[1] = ys[k];
            v.uv[0] = us[k];
            v.uv[1] = vs[k];
            // Offset from the quad's centre, running from minus half to plus half on each axis.
            v.local[0] = xs[k] - (x0 + hw);
            v.local[1] = ys[k] - (y0 + hh);
            out.vertices.push_back(v);
        }
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            out.indices.push_back(base + k);
        // Each quad joins the last batch, so a batch is one contiguous range of indices.
        out.batches.back().index_count += 6;
    }
}

} // namespace engine::ui
