/*
 * Checks how UI nodes become draw data in two stages: append_node turns a node into ordered quads
 * in logical units, and build_batches scales and snaps them into vertices, indices and batches.
 * One test counts batches over a screen of mixed nodes, the other follows a single node through
 * both stages. Text layouts are passed by pointer, so they are kept alive while nodes are
 * appended.
 */
#include "engine/ui/draw_list.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

TEST(DrawList, FiftyNodeScreenIsOneBatchPerImageTexture) {
    auto fonts = FontSystem::create();
    ASSERT_TRUE(fonts);
    const FontId font = *fonts->load_font(BRIMLOW_SYSTEM_FONT);
    const TextLayout label = layout_text(*fonts, "Join Server", font, 22, 1, std::nullopt);

    UiDrawList list;
    for (int i = 0; i < 50; ++i) {
        NodeVisual n;
        // Rows are 18 high and 20 apart, so no two nodes overlap.
        n.rect = {10.0f, 10.0f + 20.0f * static_cast<float>(i), 200, 18};
        n.background = Color::srgb(0.25f, 0.28f, 0.30f);
        n.radius = {6, 6, 6, 6};
        if (i % 2 == 0) n.text = &label;
        if (i == 10 || i == 11) n.image = UiTexture{7}; // two images with one texture
        if (i == 30) n.image = UiTexture{8};
        if (i == 40) n.image = UiTexture{}; // the default image needs no texture
        append_node(list, n);
    }
    UiGeometry g;
    build_batches(list, 1.0f, {1024, 512}, g);
    EXPECT_LE(g.batches.size(), 10u);
    // Boxes and text between the images start no batch of their own; only the change from texture
    // 7 to 8 does.
    EXPECT_EQ(g.batches.size(), 2u); // texture 7, then texture 8
    std::size_t indices = 0;
    for (const UiBatch& b : g.batches)
        indices += b.index_count;
    // The batches' counts must add up to the whole index buffer, with no index left over.
    EXPECT_EQ(indices, g.indices.size());
    EXPECT_EQ(g.vertices.size(), list.quads.size() * 4);
}

TEST(DrawList, OrderAndSnapping) {
    auto fonts = FontSystem::create();
    const FontId font = *fonts->load_font(BRIMLOW_SYSTEM_FONT);
    const TextLayout t = layout_text(*fonts, "x", font, 14, 1, std::nullopt);
    NodeVisual n;
    n.rect = {10.4f, 20.6f, 100.2f, 30.0f};
    n.background = Color::srgb(1, 0, 0);
    n.border = {2, 2, 2, 2};
    n.border_colors = {Color::white(), Color::white(), Color::white(), Color::white()};
    n.image = UiTexture{3};
    n.text = &t;
    n.text_shadow = TextShadow{{1.5f, 1.5f}, Color::black()};
    UiDrawList list;
    append_node(list, n);
    // One box with its border, one image, and the single glyph twice: shadow, then text.
    ASSERT_EQ(list.quads.size(), 4u);
    EXPECT_EQ(list.quads[0].kind, QuadKind::Box);
    EXPECT_EQ(list.quads[1].kind, QuadKind::Image);
    // 10.4 + 2 = 12.4: the list keeps fractions, and rounding waits for build_batches.
    EXPECT_EQ(list.quads[1].rect.x, 12.4f);         // inside the border
    EXPECT_EQ(list.quads[2].color, Color::black()); // shadow under the text
    EXPECT_EQ(list.quads[3].color, Color::white());

    UiGeometry g;
    build_batches(list, 2.0f, {1024, 512}, g);
    EXPECT_EQ(g.vertices[0].pos[0], 21.0f); // 10.4 * 2 rounded
    // The right edge: (10.4 + 100.2) * 2 = 221.2, rounded to 221.
    EXPECT_EQ(g.vertices[2].pos[0], 221.0f);
    EXPECT_EQ(g.vertices[0].border[0], 4.0f);

    // Transparent nodes draw nothing.
    UiDrawList empty;
    append_node(empty, NodeVisual{});
    EXPECT_TRUE(empty.quads.empty());
}

} // namespace
} // namespace engine::ui
