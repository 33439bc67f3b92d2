/*
 * Checks layout, draw order and picking on hand-built trees, without an app or entities. Each test
 * adds nodes, runs compute_ui to fill a UiComputed, and then reads it or passes it to pick_ui. The
 * index that add() returns identifies a node in the tree, the rects, the texts and the picked
 * states alike.
 */
#include "engine/ui/ui_tree.hpp"
#include "tree_builder.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

class UiTreeTest : public ::testing::Test {
protected:
    // A fatal assertion here makes the test framework skip the test body, so no test lays out text
    // without a font.
    void SetUp() override {
        fonts = FontSystem::create();
        ASSERT_TRUE(fonts->load_font(BRIMLOW_SYSTEM_FONT));
    }
    std::uint32_t add(UiNodeDesc d, std::optional<std::uint32_t> parent) {
        return testing_support::add_node(tree, std::move(d), parent);
    }
    static UiNodeDesc box(float l, float t, float w, float h) {
        UiNodeDesc d;
        d.style.position_type = PositionType::Absolute;
        d.style.left = Val::px(l);
        d.style.top = Val::px(t);
        d.style.width = Val::px(w);
        d.style.height = Val::px(h);
        return d;
    }
    std::unique_ptr<FontSystem> fonts;
    UiTree tree;
};

TEST_F(UiTreeTest, GlobalZOrderLiftsASubtreeAboveLaterRoots) {
    const auto hud = add(box(0, 0, 800, 600), std::nullopt);
    UiNodeDesc tip = box(10, 10, 100, 40);
    tip.global_z = 50;
    tip.pick = PickMode::Ignore;
    tip.has_interaction = true;
    const auto tooltip = add(tip, hud);
    const auto tip_text = add(UiNodeDesc{}, tooltip);
    const auto panel = add(box(0, 0, 200, 200), hud);
    UiNodeDesc hidden = box(0, 0, 10, 10);
    hidden.style.display = Display::None;
    // Its index is not kept, as the node must be missing from the draw order.
    add(hidden, hud);
    UiNodeDesc btn = box(5, 5, 50, 50);
    btn.has_interaction = true;
    btn.pick = PickMode::Block;
    const auto later_root = add(btn, std::nullopt);

    UiComputed c;
    compute_ui(tree, *fonts, {800, 600}, 1, c);
    // The nodes at z 0 come first in tree order, across both roots; then the tooltip at z 50
    // brings its text child along.
    EXPECT_EQ(c.draw_order,
              (std::vector<std::uint32_t>{hud, panel, later_root, tooltip, tip_text}));

    // The tooltip is ignored by picking: the button beneath it is hovered, then pressed.
    std::vector<Interaction> next;
    pick_ui(tree, c, {glm::vec2{20, 20}, false, false}, next);
    EXPECT_EQ(next[tooltip], Interaction::None);
    EXPECT_EQ(next[later_root], Interaction::Hovered);
    // Picking reads the earlier state from the tree and writes the new one to next, so the test
    // carries it over by hand between two picks.
    tree.nodes[later_root].interaction = next[later_root];
    pick_ui(tree, c, {glm::vec2{20, 20}, true, true}, next);
    EXPECT_EQ(next[later_root], Interaction::Pressed);
}

TEST_F(UiTreeTest, TextNodesAreSizedByTheirTextAndWrapInAMaxWidth) {
    UiNodeDesc tip = box(0, 0, 0, 0);
    // Auto sizes replace the zeros from box(), so the node grows with its content up to the
    // maximum width.
    tip.style.width = Val::auto_();
    tip.style.height = Val::auto_();
    tip.style.max_width = Val::px(260);
    tip.style.padding = UiRect::all(Val::px(8));
    const auto root = add(tip, std::nullopt);
    UiNodeDesc text;
    text.text =
        UiText{"Iron Sword\nDamage +4 and a rather long line that has to wrap somewhere", 13.0f};
    const auto label = add(text, root);
    UiComputed c;
    compute_ui(tree, *fonts, {800, 600}, 1, c);
    EXPECT_LE(c.rects[root].w, 260.0f);
    // Close to the limit, which shows that the long line filled the width before it wrapped.
    EXPECT_GT(c.rects[root].w, 200.0f);
    EXPECT_EQ(c.rects[label].x, 8.0f);
    EXPECT_EQ(c.rects[label].h, c.texts[label].size.y);
    EXPECT_GE(c.rects[label].h, 3 * 13.0f); // two lines plus a wrapped one
    // Padding of 8 above and 8 below the label gives the 16.
    EXPECT_EQ(c.rects[root].h, c.rects[label].h + 16.0f);
    // Glyph positions are relative to the label, so they are compared with its width alone; one
    // unit of slack is allowed at the edge.
    for (const PositionedGlyph& g : c.texts[label].glyphs)
        EXPECT_LE(g.pos.x + g.region.w, c.rects[label].w + 1.0f); // laid out at scale 1
}

} // namespace
} // namespace engine::ui
