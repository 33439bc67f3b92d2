// Draws a sample screen (rounded buttons with labels, a bordered text field, a text with shadow,
// an image) through layout, text, batching and the GL renderer, saves artifacts/ui_screen.png and
// checks chosen pixels.

#include "gui/support/ui_gl_fixture.hpp"

#include "engine/ui/ui_renderer.hpp"
#include "engine/ui/ui_tree.hpp"

#include <cstdlib>

namespace engine::ui {
namespace {

using testing::GlFixture;

class UiScreen : public GlFixture {};

// The id is the node's index, read before the push. Ids stay valid as the vector grows, while
// references into t.nodes may not. The parent must already be in the tree, since its id is used as
// an index without a check, so screens are built from the root down. Siblings keep the order of
// the calls.
std::uint32_t add(UiTree& t, UiNodeDesc d, std::optional<std::uint32_t> parent) {
    const auto id = static_cast<std::uint32_t>(t.nodes.size());
    t.nodes.push_back(std::move(d));
    if (parent)
        t.nodes[*parent].children.push_back(id);
    else
        t.roots.push_back(id);
    return id;
}

// The style keeps its defaults, so placing the text is left to the parent's alignment. The caller
// may still change the description before add() moves it into the tree, as the title does for its
// shadow.
UiNodeDesc text_node(std::string s, float size, Color c) {
    UiNodeDesc d;
    d.text = UiText{std::move(s), size, c, std::nullopt, FontId{}};
    return d;
}

// Each wanted channel is scaled to 0..255 and rounded: 0.25 gives 64.25 + 0.5, cut to 64, so with
// the default tolerance 61 to 67 pass. Alpha in got[3] is not compared.
bool near(std::array<int, 4> got, Color want, int tol = 3) {
    const int w[3] = {static_cast<int>(want.r * 255.0f + 0.5f),
                      static_cast<int>(want.g * 255.0f + 0.5f),
                      static_cast<int>(want.b * 255.0f + 0.5f)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[static_cast<std::size_t>(i)] - w[i]) > tol) return false;
    return true;
}

// Leaves out alpha, as near() does, so a failure message shows just the channels that were
// compared.
std::string str(std::array<int, 4> p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ")";
}

TEST_F(UiScreen, SampleScreenDrawsAsLaidOut) {
    auto fonts = FontSystem::create();
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(fonts->load_font(BRIMLOW_SYSTEM_FONT));
    auto renderer = UiRenderer::create();
    ASSERT_TRUE(renderer);

    // A 2 x 2 image: red, green / blue, yellow.
    GLuint image = 0;
    glGenTextures(1, &image);
    glBindTexture(GL_TEXTURE_2D, image);
    const std::uint8_t texels[16] = {255, 0, 0,   255, 0,   255, 0, 255,
                                     0,   0, 255, 255, 255, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter expects mipmaps, and a texture with one level would be
    // incomplete under it. Nearest sampling also keeps each texel a flat block, so the quadrant
    // checks below meet pure colours with no blending between them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const Color screen_bg = Color::srgb(0.1f, 0.1f, 0.15f);
    const Color button_bg = Color::srgb(0.25f, 0.28f, 0.30f);
    const Color hovered_bg = Color::srgb(0.35f, 0.40f, 0.42f);
    const Color field_bg = Color::srgb(0.15f, 0.15f, 0.18f);
    const Color focus = Color::srgb(0.3f, 0.5f, 0.7f);
    const Color text = Color::srgb(0.95f, 0.95f, 0.95f);

    UiTree t;
    UiNodeDesc root;
    root.style.width = Val::percent(100);
    root.style.height = Val::percent(100);
    root.style.flex_direction = FlexDirection::Column;
    // Centring on the cross axis also keeps the children from being stretched to the width of the
    // screen.
    root.style.align_items = AlignItems::Center;
    root.style.justify_content = JustifyContent::Center;
    root.style.row_gap = Val::px(14);
    root.background = screen_bg;
    const auto r = add(t, root, std::nullopt);

    UiNodeDesc title = text_node("Brimlow \xe2\x80\x94 Title", 48, text);
    title.text->shadow = TextShadow{{3, 3}, Color::srgb(0.8f, 0.1f, 0.1f)};
    const auto title_id = add(t, title, r);

    std::vector<std::uint32_t> buttons;
    for (const char* label : {"Join Server", "Settings", "Quit Game"}) {
        UiNodeDesc b;
        b.style.width = Val::px(240);
        b.style.height = Val::px(64);
        b.style.justify_content = JustifyContent::Center;
        b.style.align_items = AlignItems::Center;
        b.radius = {6, 6, 6, 6};
        // The size is the number of buttons already finished, so it is 1 just for "Settings". The
        // hovered look is put in by hand here; no pointer is involved.
        b.background = buttons.size() == 1 ? hovered_bg : button_bg;
        b.has_interaction = true;
        b.pick = PickMode::Block;
        const auto id = add(t, b, r);
        add(t, text_node(label, 22, text), id);
        buttons.push_back(id);
    }

    UiNodeDesc field;
    field.style.width = Val::px(300);
    field.style.height = Val::px(40);
    field.style.padding = UiRect::axes(Val::px(10), Val::px(0));
    field.style.border = UiRect::all(Val::px(2));
    field.style.align_items = AlignItems::Center;
    field.radius = {4, 4, 4, 4};
    field.background = field_bg;
    field.border_colors = {focus, focus, focus, focus};
    const auto field_id = add(t, field, r);
    add(t, text_node("127.0.0.1_", 18, text), field_id);

    UiNodeDesc img;
    img.style.width = Val::px(64);
    img.style.height = Val::px(64);
    // The node carries just the GL name, so the texture has to live until the draw is done. The
    // test deletes it at the end.
    img.image = UiTexture{image};
    const auto img_id = add(t, img, r);

    UiComputed c;
    // Each stage feeds the next: compute_ui fills c, indexed by node id, the draw list is built
    // from tree and results, and the batches from the list. The atlas size is read after
    // compute_ui, because laying out the text is what brings glyphs into the atlas.
    compute_ui(t, *fonts, {kWidth, kHeight}, 1.0f, c);
    UiDrawList list;
    build_draw_list(t, c, list);
    UiGeometry g;
    build_batches(list, 1.0f, {fonts->atlas().width(), fonts->atlas().height()}, g);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The upload has to come after layout and before the draw, or the glyph quads would sample a
    // texture without their glyphs. True means that something was uploaded, as it must be on the
    // first frame.
    EXPECT_TRUE(renderer->sync_atlas(fonts->atlas()));
    renderer->draw(g, {kWidth, kHeight});
    EXPECT_LE(renderer->last_draw_calls(), 10u);
    // Fills, glyphs and the image with its own texture all share one draw call. A change that
    // splits the batch fails here even while it stays under the looser bound above.
    EXPECT_EQ(renderer->last_draw_calls(), 1u);
    const auto px = read_pixels();
    const std::string path = save_png(px, "ui_screen.png");
    // GL keeps an error flag until it is read, so this also catches errors raised by earlier
    // calls.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Background.
    EXPECT_TRUE(near(at(px, 3, 3), screen_bg)) << str(at(px, 3, 3));
    // Buttons: fill inside, rounded corner shows the background, hovered colour on the second.
    const Rect b0 = c.rects[buttons[0]];
    EXPECT_EQ(b0.w, 240.0f);
    // Eight pixels in from both edges is past the corner radius of 6, so the sample is plain fill.
    EXPECT_TRUE(near(at(px, int(b0.x) + 8, int(b0.y) + 8), button_bg))
        << str(at(px, int(b0.x) + 8, int(b0.y) + 8));
    // With the button on whole pixels, the centre of its first pixel lies 5.5 from the arc's
    // centre on both axes, about 7.8 away and outside the radius of 6. The wider tolerance leaves
    // room for a trace of edge smoothing.
    EXPECT_TRUE(near(at(px, int(b0.x), int(b0.y)), screen_bg, 12))
        << str(at(px, int(b0.x), int(b0.y)));
    const Rect b1 = c.rects[buttons[1]];
    EXPECT_TRUE(near(at(px, int(b1.x) + 8, int(b1.y) + 8), hovered_bg));
    // The label of each button has bright pixels in its middle.
    for (std::uint32_t b : buttons) {
        // The label is the button's single child, so its box is found through the tree and not
        // from a stored id.
        const Rect lr = c.rects[t.nodes[b].children[0]];
        // The text's red is about 242, while the two button fills have 64 and 89. A threshold of
        // 200 therefore counts glyph pixels and no fill.
        int bright = 0;
        for (int y = int(lr.y); y < int(lr.y + lr.h); ++y)
            for (int x = int(lr.x); x < int(lr.x + lr.w); ++x)
                if (at(px, x, y)[0] > 200) ++bright;
        EXPECT_GT(bright, 30) << b;
    }
    // Text field: border on the left edge and at the top, fill inside.
    const Rect f = c.rects[field_id];
    // The border is 2 px wide, so x + 1 is still on it. Half the height keeps the sample away from
    // the rounded corners.
    EXPECT_TRUE(near(at(px, int(f.x) + 1, int(f.y + f.h / 2)), focus))
        << str(at(px, int(f.x) + 1, int(f.y + f.h / 2)));
    EXPECT_TRUE(near(at(px, int(f.x + f.w / 2), int(f.y)), focus));
    // Four pixels in from the right edge is inside the border, and the text starts at the left, so
    // this spot shows bare fill.
    EXPECT_TRUE(near(at(px, int(f.x + f.w) - 4, int(f.y + f.h / 2)), field_bg));
    // Title shadow: red pixels inside the title box, offset from the white glyphs.
    const Rect tr = c.rects[title_id];
    int shadow = 0, white = 0;
    // The shadow is moved by 3 px both ways and can leave the title's box, so the scan goes 3 px
    // further right and down.
    for (int y = int(tr.y); y < int(tr.y + tr.h) + 3; ++y)
        for (int x = int(tr.x); x < int(tr.x + tr.w) + 3; ++x) {
            const auto p = at(px, x, y);
            // Shadow red is about (204, 26, 26), the glyphs are 242 in each channel and the
            // background is (26, 26, 38). The two tests cannot both match one pixel, and the
            // background matches neither.
            if (p[0] > 150 && p[1] < 60) ++shadow;
            if (p[0] > 220 && p[1] > 220) ++white;
        }
    EXPECT_GT(shadow, 50);
    EXPECT_GT(white, 200);
    // Image quadrants.
    const Rect ir = c.rects[img_id];
    // Each texel covers 32 x 32 px of the 64 px image, so 8 px in from a corner is well inside one
    // colour. Red at the top left also shows that the first texel row is drawn at the top.
    EXPECT_TRUE(near(at(px, int(ir.x) + 8, int(ir.y) + 8), Color::srgb(1, 0, 0)));
    EXPECT_TRUE(near(at(px, int(ir.x + ir.w) - 8, int(ir.y) + 8), Color::srgb(0, 1, 0)));
    EXPECT_TRUE(near(at(px, int(ir.x) + 8, int(ir.y + ir.h) - 8), Color::srgb(0, 0, 1)));
    EXPECT_TRUE(near(at(px, int(ir.x + ir.w) - 8, int(ir.y + ir.h) - 8), Color::srgb(1, 1, 0)));

    // A second frame with unchanged text uploads nothing to the atlas.
    const auto uploads = renderer->atlas_uploads();
    const auto rasterized = fonts->glyphs_rasterized();
    compute_ui(t, *fonts, {kWidth, kHeight}, 1.0f, c);
    EXPECT_FALSE(renderer->sync_atlas(fonts->atlas()));
    EXPECT_EQ(renderer->atlas_uploads(), uploads);
    EXPECT_EQ(fonts->glyphs_rasterized(), rasterized);
    glDeleteTextures(1, &image);
}

} // namespace
} // namespace engine::ui

namespace engine::ui {
namespace {

// At scale 2 a logical layout covers twice the pixels and glyphs are rasterized at twice the size.
TEST_F(UiScreen, ScaleFactorTwoDoublesThePicture) {
    auto fonts = FontSystem::create();
    ASSERT_TRUE(fonts->load_font(BRIMLOW_SYSTEM_FONT));
    auto renderer = UiRenderer::create();
    ASSERT_TRUE(renderer);
    UiTree t;
    UiNodeDesc b;
    b.style.position_type = PositionType::Absolute;
    b.style.left = Val::px(20);
    b.style.top = Val::px(20);
    b.style.width = Val::px(100);
    b.style.height = Val::px(40);
    b.style.justify_content = JustifyContent::Center;
    b.style.align_items = AlignItems::Center;
    b.background = Color::srgb(0.2f, 0.6f, 0.7f);
    b.radius = {10, 10, 10, 10};
    t.nodes.push_back(b);
    t.roots = {0};
    UiNodeDesc label;
    label.text = UiText{"Quit", 16.0f};
    t.nodes.push_back(label);
    // push_back stored a copy of b, so the link has to be set on the node in the tree. The indices
    // follow the order of the pushes: 0 is the box, 1 the label.
    t.nodes[0].children = {1};

    UiComputed c;
    // Layout gets the logical size, half of the target, together with the factor 2. build_batches
    // must get the same factor, while the renderer is given the full physical size. The box at
    // logical 20..120 by 20..60 then covers pixels 40..240 by 40..120.
    compute_ui(t, *fonts, {kWidth / 2.0f, kHeight / 2.0f}, 2.0f, c);
    UiDrawList list;
    build_draw_list(t, c, list);
    UiGeometry g;
    build_batches(list, 2.0f, {fonts->atlas().width(), fonts->atlas().height()}, g);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->sync_atlas(fonts->atlas());
    renderer->draw(g, {kWidth, kHeight});
    const auto px = read_pixels();
    save_png(px, "ui_scale2.png");
    const Color fill = Color::srgb(0.2f, 0.6f, 0.7f);
    EXPECT_TRUE(near(at(px, 70, 44), fill)) << str(at(px, 70, 44));     // logical (35, 22)
    // This point lies inside the box just when it is doubled; at scale 1 the box would end at
    // (120, 60).
    EXPECT_TRUE(near(at(px, 200, 115), fill)) << str(at(px, 200, 115)); // logical (100, 57)
    EXPECT_TRUE(near(at(px, 241, 60), Color::black()));                 // past the right edge
    // The radius of 10 becomes 20 px around (60, 60), and this pixel is about 26 px from there.
    EXPECT_TRUE(near(at(px, 41, 41), Color::black(), 10));              // rounded corner
    // texts is indexed by node id, so 1 is the label. A "Q" rasterized at 16 px and then stretched
    // would not reach this height in the atlas.
    EXPECT_GE(c.texts[1].glyphs[0].region.h, 20);                       // "Q" at 32 physical px
}

} // namespace
} // namespace engine::ui
