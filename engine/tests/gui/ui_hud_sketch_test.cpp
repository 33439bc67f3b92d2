// A HUD-like screen from components (plates with bars, a window with a title bar, a close button
// and a grid of slots, a tooltip above everything, a reversed chat log): a picture for developers
// (artifacts/ui_hud.png) and a check that overlapping layers draw in order.

#include "gui/support/artifacts.hpp"

#include "engine/platform/input_plugin.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

Node abs_node(float l, float t) {
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = Val::px(l);
    n.top = Val::px(t);
    return n;
}

TEST(UiHudSketch, LayersAndWindowsDrawInOrder) {
    App app;
    Window window;
    window.resolution.physical_width = 800;
    window.resolution.physical_height = 600;
    app.add_plugins(WindowPlugin{window}, InputPlugin{}, UiPlugin{});
    app.set_time_step(1.0 / 60.0);
    World& w = app.world();
    const Color panel = Color::srgb(0.12f, 0.12f, 0.16f).with_alpha(0.92f);
    const Color bar_bg = Color::srgb(0.25f, 0.28f, 0.30f);
    const Color border = Color::srgb(0.35f, 0.38f, 0.42f);
    const Color text = Color::srgb(0.95f, 0.95f, 0.95f);
    auto child = [&](Entity parent, auto&&... components) {
        const Entity e = w.spawn(std::forward<decltype(components)>(components)...);
        w.set_parent(e, parent);
        return e;
    };
    auto label = [&](Entity parent, const char* s, float size) {
        return child(parent, Node{}, Text{s}, TextFont{size}, TextColor{text});
    };

    Node full;
    full.position_type = PositionType::Absolute;
    full.width = Val::percent(100);
    full.height = Val::percent(100);
    const Entity hud = w.spawn(full, BackgroundColor{Color::srgb(0.3f, 0.45f, 0.3f)});

    // Own plate with two bars.
    Node plate = abs_node(12, 12);
    plate.width = Val::px(220);
    plate.height = Val::px(70);
    plate.padding = UiRect::all(Val::px(8));
    plate.flex_direction = FlexDirection::Column;
    plate.row_gap = Val::px(4);
    const Entity own =
        child(hud, plate, BackgroundColor{panel}, BorderRadius::all(6), Interaction::None);
    label(own, "Aldric  Lv 3", 15);
    Node bar;
    bar.width = Val::percent(100);
    bar.height = Val::px(10);
    const Entity hp = child(own, bar, BackgroundColor{Color::srgb(0.2f, 0.08f, 0.08f)});
    Node fill;
    fill.width = Val::percent(65);
    fill.height = Val::percent(100);
    child(hp, fill, BackgroundColor{Color::srgb(0.75f, 0.2f, 0.2f)});
    label(own, "Well fed: 4:59", 12);

    // Chat log: newest line at the bottom of the text block, block at the bottom of the panel.
    Node chat = abs_node(12, 0);
    chat.top = Val::auto_();
    chat.bottom = Val::px(54);
    chat.width = Val::px(420);
    chat.height = Val::px(120);
    chat.padding = UiRect::all(Val::px(6));
    chat.flex_direction = FlexDirection::ColumnReverse;
    const Entity log =
        child(hud, chat, BackgroundColor{Color::srgb(0.05f, 0.05f, 0.08f).with_alpha(0.55f)},
              BorderRadius::all(4));
    label(log, "Quendal: Fine wares \xe2\x80\x94 take a look!\nAldric: hello\nSystem: Welcome", 13);

    // A window: root, title bar with title and close button, body with a grid of slots.
    Node win = abs_node(400, 80);
    win.width = Val::px(236);
    win.border = UiRect::all(Val::px(2));
    win.flex_direction = FlexDirection::Column;
    const Entity root =
        w.spawn(win, BackgroundColor{panel}, BorderColor::all(border), Interaction::None);
    Node title_bar;
    title_bar.width = Val::percent(100);
    title_bar.height = Val::px(28);
    title_bar.padding = UiRect::axes(Val::px(8), Val::px(0));
    title_bar.align_items = AlignItems::Center;
    title_bar.justify_content = JustifyContent::SpaceBetween;
    const Entity tb = child(root, title_bar, BackgroundColor{bar_bg}, Interaction::None);
    label(tb, "Inventory", 14);
    Node close;
    close.width = Val::px(18);
    close.height = Val::px(18);
    const Entity x = child(tb, close, Button{}, Interaction::None);
    child(x, Node{}, Text{"x"}, TextFont{14}, TextColor{text.with_alpha(0.6f)});
    Node body;
    body.padding = UiRect::all(Val::px(10));
    body.flex_direction = FlexDirection::Column;
    body.row_gap = Val::px(6);
    const Entity bd = child(root, body);
    for (int r = 0; r < 3; ++r) {
        Node row;
        row.column_gap = Val::px(3);
        const Entity re = child(bd, row);
        for (int c = 0; c < 5; ++c) {
            Node cell;
            cell.width = Val::px(40);
            cell.height = Val::px(40);
            cell.border = UiRect::all(Val::px(1));
            cell.justify_content = JustifyContent::Center;
            cell.align_items = AlignItems::Center;
            const Entity ce = child(re, cell, BackgroundColor{Color::srgb(0.08f, 0.08f, 0.1f)},
                                    BorderColor::all(border), Interaction::None);
            if (r == 0 && c < 2) {
                Node amount = abs_node(0, 0);
                amount.left = Val::auto_();
                amount.top = Val::auto_();
                amount.right = Val::px(2);
                amount.bottom = Val::px(0);
                child(ce, amount, Text{"12"}, TextFont{12}, TextColor{text});
            }
        }
    }

    // Tooltip: spawned inside the HUD, lifted above the later window by its global z-order.
    Node tip = abs_node(420, 150);
    tip.max_width = Val::px(160);
    tip.padding = UiRect::all(Val::px(8));
    tip.border = UiRect::all(Val::px(1));
    const Entity tooltip =
        child(hud, tip, GlobalZIndex{50}, IgnorePicking{},
              BackgroundColor{Color::srgb(0.04f, 0.04f, 0.08f).with_alpha(0.95f)},
              BorderColor::all(border), BorderRadius::all(4));
    label(tooltip, "Iron Sword\nDamage +4, a blade of plain iron that needs wrapping", 13);

    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    opened.app->step();
    const Screenshot shot = opened.app->capture();
    EXPECT_TRUE(write_png((test_support::artifacts_dir() / "ui_hud.png").string(), shot));

    // The tooltip covers the window beneath it; both sit over the HUD root.
    const Rect tr = w.get<ComputedNode>(tooltip)->rect;
    const Rect wr = w.get<ComputedNode>(root)->rect;
    EXPECT_LE(tr.w, 160.0f);
    EXPECT_GT(tr.h, 3 * 13.0f);
    ASSERT_TRUE(tr.contains({tr.x + 3, tr.y + tr.h - 3}) &&
                wr.contains({tr.x + 3, tr.y + tr.h - 3}));
    const glm::u8vec4 p = shot.pixel(static_cast<std::uint32_t>(tr.x + 3),
                                     static_cast<std::uint32_t>(tr.y + tr.h - 3));
    EXPECT_LT(p.r, 20); // tooltip fill, not the window's slot border or panel
    // The chat block ends at the panel's bottom padding.
    const Rect lr = w.get<ComputedNode>(w.children(log)[0])->rect;
    const Rect cr = w.get<ComputedNode>(log)->rect;
    EXPECT_FLOAT_EQ(lr.y + lr.h, cr.y + cr.h - 6);
}

} // namespace
} // namespace engine::ui
