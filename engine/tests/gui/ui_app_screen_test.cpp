// The sample screen built from UI components in an app on a real window: the UI plugin's layout
// and render hook draw it, the platform captures it (artifacts/ui_app_screen.png).

#include "gui/support/artifacts.hpp"

#include "engine/platform/input_plugin.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace engine::ui {
namespace {

// Compares red, green and blue and ignores alpha. The 0..1 channel is scaled to a byte and
// rounded: 0.25 gives 63.75, so 64, and the default tolerance accepts 61 to 67.
bool near(glm::u8vec4 got, Color want, int tol = 3) {
    const float w[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<int>(got[i]) - static_cast<int>(w[i] * 255.0f + 0.5f)) > tol)
            return false;
    return true;
}

// With the 3D renderer (image textures from its GPU images, sRGB-decoding) and without it (the UI
// uploads the image itself).
class UiAppScreen : public ::testing::TestWithParam<bool> {};

// Spawns the node tree, runs one step, captures the window and probes pixels at offsets from the
// computed rectangles, so the checks follow the layout instead of fixed screen positions.
TEST_P(UiAppScreen, ComponentsDrawThroughTheRenderHook) {
    App app;
    Window window;
    window.title = "ui";
    window.resolution.physical_width = 640;
    window.resolution.physical_height = 480;
    app.add_plugins(WindowPlugin{window}, InputPlugin{});
    if (GetParam()) app.add_plugin(RenderPlugin{});
    app.add_plugin(UiPlugin{});
    app.set_time_step(1.0 / 60.0);

    // A 2 x 2 image: white, black / mid grey, white.
    Image img;
    img.width = img.height = 2;
    img.format = ImageFormat::Rgba8Srgb;
    img.data = {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255};
    // Nearest keeps the texels as hard-edged blocks: stretched to 48 x 48, each covers 24 x 24
    // pixels, so the probes below hit one pure colour instead of a blend.
    img.sampler.mag_filter = FilterMode::Nearest;
    auto& images = app.world().init_resource<Assets<Image>>();
    const Handle<Image> checker = images.add(img);

    World& w = app.world();
    const Color screen = Color::srgb(0.1f, 0.1f, 0.15f);
    const Color button = Color::srgb(0.25f, 0.28f, 0.30f);
    const Color border = Color::srgb(0.35f, 0.38f, 0.42f);
    Node root_style;
    root_style.width = Val::percent(100);
    root_style.height = Val::percent(100);
    root_style.flex_direction = FlexDirection::Column;
    root_style.align_items = AlignItems::Center;
    root_style.justify_content = JustifyContent::Center;
    root_style.row_gap = Val::px(14);
    const Entity root = w.spawn(root_style, BackgroundColor{screen});
    Node b;
    b.width = Val::px(240);
    b.height = Val::px(64);
    b.justify_content = JustifyContent::Center;
    b.align_items = AlignItems::Center;
    b.border = UiRect::all(Val::px(2));
    const Entity btn = w.spawn(b, BackgroundColor{button}, BorderColor::all(border),
                               BorderRadius::all(6), Button{}, Interaction::None);
    // The escapes are the three UTF-8 bytes of an em dash, so the text goes beyond ASCII. The
    // space after \x94 matters: without it the c of "create" would be read as another hex digit.
    const Entity label =
        w.spawn(Node{}, Text{"No characters yet \xe2\x80\x94 create one!"}, TextFont{16.0f},
                TextColor{Color::srgb(0.95f, 0.95f, 0.95f)},
                TextShadow{{1.5f, 1.5f}, Color::srgb(0.15f, 0.15f, 0.18f).with_alpha(0.9f)});
    Node icon;
    icon.width = Val::px(48);
    icon.height = Val::px(48);
    const Entity image = w.spawn(icon, ImageNode{checker});
    w.set_parent(btn, root);
    w.set_parent(label, btn);
    w.set_parent(image, root);

    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    // The step must come before the capture and before the ComputedNode reads, since it is what
    // lays out and draws the tree.
    opened.app->step();
    const Screenshot shot = opened.app->capture();
    ASSERT_EQ(shot.width, 640u);
    // The two parameter runs use different names so that the second does not overwrite the first
    // one's picture.
    const std::string name = GetParam() ? "ui_app_screen_3d.png" : "ui_app_screen.png";
    EXPECT_TRUE(write_png((test_support::artifacts_dir() / name).string(), shot));

    const Rect br = w.get<ComputedNode>(btn)->rect;
    const Rect ir = w.get<ComputedNode>(image)->rect;
    EXPECT_TRUE(near(shot.pixel(3, 3), screen));
    // 10 across and 6 down is past the 2 px border and clear of the 6 px corner, so only the
    // button's fill shows.
    EXPECT_TRUE(near(
        shot.pixel(static_cast<std::uint32_t>(br.x + 10), static_cast<std::uint32_t>(br.y + 6)),
        button));
    // One pixel down is inside the 2 px top border, and 20 across is beyond the rounded corner.
    EXPECT_TRUE(near(
        shot.pixel(static_cast<std::uint32_t>(br.x + 20), static_cast<std::uint32_t>(br.y + 1)),
        border));
    EXPECT_TRUE(
        near(shot.pixel(static_cast<std::uint32_t>(ir.x + 5), static_cast<std::uint32_t>(ir.y + 5)),
             Color::white()));
    // 40 across falls in the right-hand texel (24 to 47) and 5 down in the upper row, which is the
    // black one.
    EXPECT_TRUE(near(
        shot.pixel(static_cast<std::uint32_t>(ir.x + 40), static_cast<std::uint32_t>(ir.y + 5)),
        Color::black()));
    // sRGB in, the same sRGB out, whichever path uploaded the image.
    const glm::u8vec4 grey =
        shot.pixel(static_cast<std::uint32_t>(ir.x + 5), static_cast<std::uint32_t>(ir.y + 40));
    // The tolerance is tight enough to catch a lost or doubled conversion: 128 decoded but never
    // encoded again would come out near 55, and encoded once too often near 188.
    EXPECT_NEAR(grey.r, 128, 3);
    const Rect lr = w.get<ComputedNode>(label)->rect;
    // Counts pixels whose red is above 200. The text colour reaches about 242, while the button's
    // fill is about 64 and the shadow colour about 38, so only glyph pixels can pass; a label that
    // failed to draw would leave the count at zero.
    int bright = 0;
    for (auto y = static_cast<std::uint32_t>(lr.y); y < static_cast<std::uint32_t>(lr.y + lr.h);
         ++y)
        for (auto x = static_cast<std::uint32_t>(lr.x); x < static_cast<std::uint32_t>(lr.x + lr.w);
             ++x)
            if (shot.pixel(x, y)[0] > 200) ++bright;
    EXPECT_GT(bright, 100);
    // Runs while the window is still open: locals are destroyed in reverse order, so opened goes
    // before app and the world it holds.
    release_ui_gpu(w);
}

// Bool() runs the test with false and with true, so both image upload paths must meet the same
// pixel expectations.
INSTANTIATE_TEST_SUITE_P(Renderers, UiAppScreen, ::testing::Bool());

} // namespace
} // namespace engine::ui
