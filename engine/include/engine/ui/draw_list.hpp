#pragma once

// UI drawing, CPU half: nodes in drawing order become quads (rounded boxes with borders, images,
// glyphs), and quads become one vertex stream cut into batches. A batch ends only where the image
// texture changes: boxes and glyphs draw with any batch (glyphs read the atlas on their own
// texture unit), so a screen of buttons and labels is a single draw call.
// Colours are sRGB and drawn as given; alpha blending happens in sRGB space.
// Use: append_node() per node in drawing order, then build_batches(); UiRenderer draws the result.

#include "engine/core/color.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/text_layout.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// A GPU texture to sample for an image quad; gl_name 0 draws the default image (plain white).
struct UiTexture {
    unsigned gl_name = 0;
    bool linear_sampling = false; // sRGB-format texture: samples come back linear, re-encode them
    friend bool operator==(const UiTexture&, const UiTexture&) = default;
};

enum class QuadKind : std::uint8_t { Box, Image, Glyph };

struct UiQuad {
    QuadKind kind = QuadKind::Box;
    Rect rect{};                          // logical px
    Color color = Color::none();          // fill, image tint or glyph colour
    std::array<float, 4> radius{};        // top-left, top-right, bottom-right, bottom-left
    std::array<float, 4> border{};        // left, top, right, bottom widths
    std::array<Color, 4> border_colors{}; // left, top, right, bottom
    UiTexture texture{};                  // Image only
    std::array<float, 4> uv{0, 0, 1, 1};  // u0, v0, u1, v1 (atlas texels for glyphs)
};

struct UiDrawList {
    std::vector<UiQuad> quads{};
};

struct TextShadow {
    glm::vec2 offset{0.0f, 0.0f};
    Color color = Color::none();
};

// What one node shows. Text is laid out relative to text_origin (logical px).
struct NodeVisual {
    Rect rect{};
    Color background = Color::none();
    std::array<float, 4> border{}; // left, top, right, bottom
    std::array<Color, 4> border_colors{Color::none(), Color::none(), Color::none(), Color::none()};
    std::array<float, 4> radius{};    // top-left, top-right, bottom-right, bottom-left
    std::optional<UiTexture> image{}; // an image node (drawn inside the border)
    Color image_tint = Color::white();
    const TextLayout* text = nullptr;
    glm::vec2 text_origin{0.0f, 0.0f};
    Color text_color = Color::white();
    std::optional<TextShadow> text_shadow{};
};

// Appends the quads of one node: box, then image, then text shadow, then text.
void append_node(UiDrawList& list, const NodeVisual& node);

struct UiVertex {
    float pos[2]; // physical px
    float uv[2];
    float local[2];  // physical px from the quad centre
    float half[2];   // half size, physical px
    float radius[4]; // physical px
    float border[4]; // physical px
    std::uint8_t color[4];
    std::uint8_t border_color[4][4];
    float mode; // 0 box, 1 image, 2 image with linear samples, 3 glyph
};

struct UiBatch {
    UiTexture texture{};
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
};

struct UiGeometry {
    std::vector<UiVertex> vertices{};
    std::vector<std::uint32_t> indices{};
    std::vector<UiBatch> batches{};
};

// Vertices in physical pixels (box edges snapped to the pixel grid), atlas uvs normalised by the
// atlas size, and the batches.
void build_batches(const UiDrawList& list, float scale, glm::ivec2 atlas_size, UiGeometry& out);

} // namespace engine::ui
