/*
 * Checks compute_layout by comparing the rectangles it gives with ones worked out by hand. Most
 * cases sit in a table of nested literals, each holding styles, children, expected rectangles and
 * optional measure functions. A recursive helper flattens such a tree into the index-based
 * LayoutTree and collects the expected rectangles in the same order, so results are compared index
 * by index. Stand-alone tests cover several roots in one tree and the number of measure calls in a
 * deep chain.
 */
#include "engine/ui/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

// A test tree: style, children, optional measure and the rectangle we expect (window coords).
struct T {
    Style s{};
    // A vector of the type still being defined is allowed since C++17, and lets a whole tree be
    // written as one nested initialiser. The table relies on the field order: style, children,
    // expected rectangle, measure.
    std::vector<T> kids{};
    // Left at its default for nodes hidden by Display::None, whose rectangles are still compared.
    Rect expect{};
    // Empty for nodes sized by their style or children; set for leaves that stand for text or
    // other content.
    MeasureFn measure{};
};

Style sized(float w, float h) {
    Style s;
    s.width = Val::px(w);
    s.height = Val::px(h);
    return s;
}

// Takes the style by value and returns the changed copy, so a case can adjust a base style inside
// an initialiser.
template <typename F>
Style with(Style s, F f) {
    f(s);
    return s;
}

// Words of 30 x 10 laid out greedily in lines no wider than the available width.
MeasureFn words(int count) {
    return [count](std::optional<float> width, std::optional<float>,
                   std::optional<float> avail) -> glm::vec2 {
        // A width already decided for the node wins over the space that is merely available.
        const std::optional<float> limit = width ? width : avail;
        // Without any limit all words go on one line.
        int per_line = count;
        // Only whole words count: a limit of 100 gives 3 per line. A limit of 20 gives 0, which is
        // raised to 1, so a word wider than the limit still gets a line and the division below
        // never divides by zero.
        if (limit) per_line = std::max(1, std::min(count, static_cast<int>(*limit / 30.0f)));
        // Rounds up: 5 words at 3 per line give (5 + 2) / 3 = 2 lines.
        const int lines = (count + per_line - 1) / per_line;
        // The width is that of a full line of words, not the limit: 5 words in 100 report 90 x 20.
        return {30.0f * static_cast<float>(per_line), 10.0f * static_cast<float>(lines)};
    };
}

// Content that ignores every constraint. Its node may still end up larger: in the bottom-aligned
// column case a 100 wide content is stretched to 408.
MeasureFn fixed(float w, float h) {
    return [w, h](std::optional<float>, std::optional<float>, std::optional<float>) {
        return glm::vec2{w, h};
    };
}

// Adds the node before its children, depth first, and returns its index. Nodes and expected
// rectangles are pushed together, so index i means the same node in both lists; check depends on
// that.
std::uint32_t add(LayoutTree& tree, const T& t, std::vector<Rect>& expected) {
    const auto id = static_cast<std::uint32_t>(tree.nodes.size());
    tree.nodes.push_back({t.s, {}, t.measure});
    expected.push_back(t.expect);
    for (const T& k : t.kids) {
        const std::uint32_t c = add(tree, k, expected);
        // The parent is looked up again by index because the recursive call pushes into
        // tree.nodes, which may move the storage and would leave a reference dangling.
        tree.nodes[id].children.push_back(c);
    }
    return id;
}

struct Case {
    std::string name;
    T root;
};

// Lays out one case in an 800 x 600 viewport and compares every node, hidden ones included. The
// node number in a failure message counts depth first from the root at 0.
void check(const Case& c) {
    LayoutTree tree;
    std::vector<Rect> expected;
    tree.roots.push_back(add(tree, c.root, expected));
    std::vector<Rect> rects;
    compute_layout(tree, {800.0f, 600.0f}, rects);
    // The loop below indexes both lists, so a size mismatch has to end this case here.
    ASSERT_EQ(rects.size(), expected.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& a = rects[i];
        const Rect& e = expected[i];
        // The tolerance absorbs float rounding in values such as 200 / 3 or 10 percent of 296.
        const bool ok = std::abs(a.x - e.x) < 0.01f && std::abs(a.y - e.y) < 0.01f &&
                        std::abs(a.w - e.w) < 0.01f && std::abs(a.h - e.h) < 0.01f;
        EXPECT_TRUE(ok) << c.name << ": node " << i << " got (" << a.x << ", " << a.y << ", " << a.w
                        << ", " << a.h << ") want (" << e.x << ", " << e.y << ", " << e.w << ", "
                        << e.h << ")";
    }
}

// The direction is a parameter, so this also builds the column containers.
Style row_of(float w, float h, FlexDirection d) {
    return with(sized(w, h), [d](Style& s) { s.flex_direction = d; });
}

TEST(Layout, TableOfTrees) {
    using FD = FlexDirection;
    // Expected rectangles are in window coordinates, not relative to the parent, so a child's
    // position includes the border and padding around it.
    const std::vector<Case> cases = {
        {"row",
         {row_of(300, 100, FD::Row),
          {{sized(50, 50), {}, {0, 0, 50, 50}}, {sized(60, 40), {}, {50, 0, 60, 40}}},
          {0, 0, 300, 100}}},
        {"row reverse",
         {row_of(300, 100, FD::RowReverse),
          {{sized(50, 50), {}, {250, 0, 50, 50}}, {sized(60, 40), {}, {190, 0, 60, 40}}},
          {0, 0, 300, 100}}},
        {"column stretches width",
         {row_of(100, 300, FD::Column),
          {{with({}, [](Style& s) { s.height = Val::px(50); }), {}, {0, 0, 100, 50}},
           {with({}, [](Style& s) { s.height = Val::px(60); }), {}, {0, 50, 100, 60}}},
          {0, 0, 100, 300}}},
        {"column reverse",
         {row_of(100, 300, FD::ColumnReverse),
          {{sized(20, 50), {}, {0, 250, 20, 50}}, {sized(20, 60), {}, {0, 190, 20, 60}}},
          {0, 0, 100, 300}}},
        {"row reverse justify end packs left",
         {with(row_of(300, 100, FD::RowReverse),
               [](Style& s) { s.justify_content = JustifyContent::End; }),
          {{sized(50, 50), {}, {50, 0, 50, 50}}, {sized(50, 50), {}, {0, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"justify center",
         {with(row_of(300, 100, FD::Row),
               [](Style& s) { s.justify_content = JustifyContent::Center; }),
          {{sized(50, 50), {}, {100, 0, 50, 50}}, {sized(50, 50), {}, {150, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"justify space between",
         {with(row_of(300, 100, FD::Row),
               [](Style& s) { s.justify_content = JustifyContent::SpaceBetween; }),
          {{sized(50, 50), {}, {0, 0, 50, 50}},
           {sized(50, 50), {}, {125, 0, 50, 50}},
           {sized(50, 50), {}, {250, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"justify space evenly",
         {with(row_of(300, 100, FD::Row),
               [](Style& s) { s.justify_content = JustifyContent::SpaceEvenly; }),
          {{sized(50, 50), {}, {200.0f / 3, 0, 50, 50}},
           {sized(50, 50), {}, {200.0f / 3 * 2 + 50, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"align items center and end, align self",
         {with(row_of(300, 100, FD::Row), [](Style& s) { s.align_items = AlignItems::Center; }),
          {{sized(50, 20), {}, {0, 40, 50, 20}},
           {with(sized(50, 20), [](Style& s) { s.align_self = AlignSelf::End; }),
            {},
            {50, 80, 50, 20}},
           {with({},
                 [](Style& s) {
                     s.width = Val::px(10);
                     // Overrides the container's Center. The height is left auto, so stretching
                     // gives the full 100.
                     s.align_self = AlignSelf::Stretch;
                 }),
            {},
            {100, 0, 10, 100}}},
          {0, 0, 300, 100}}},
        {"grow by factors",
         {row_of(300, 100, FD::Row),
          {{with({},
                 [](Style& s) {
                     s.flex_grow = 1;
                     // A basis of 0 leaves the whole 300 to be shared, so factors 1 and 3 give 75
                     // and 225.
                     s.flex_basis = Val::px(0);
                 }),
            {},
            {0, 0, 75, 100}},
           {with({},
                 [](Style& s) {
                     s.flex_grow = 3;
                     s.flex_basis = Val::px(0);
                 }),
            {},
            {75, 0, 225, 100}}},
          {0, 0, 300, 100}}},
        {"grow clamped by max width",
         {row_of(300, 100, FD::Row),
          {{with({},
                 [](Style& s) {
                     s.flex_grow = 1;
                     // An even split would be 150 each. The clamp to 100 frees 50, which must go
                     // to the sibling, making it 200. The next case mirrors this for shrinking:
                     // two items of 150 in 200 would become 100 each, but a minimum of 130 leaves
                     // 70 for the other.
                     s.max_width = Val::px(100);
                 }),
            {},
            {0, 0, 100, 100}},
           {with({}, [](Style& s) { s.flex_grow = 1; }), {}, {100, 0, 200, 100}}},
          {0, 0, 300, 100}}},
        {"shrink with min width",
         {row_of(200, 100, FD::Row),
          {{with(sized(150, 10), [](Style& s) { s.min_width = Val::px(130); }),
            {},
            {0, 0, 130, 10}},
           {sized(150, 10), {}, {130, 0, 70, 10}}},
          {0, 0, 200, 100}}},
        {"shrink 0 overflows",
         {row_of(200, 100, FD::Row),
          {{with(sized(150, 10), [](Style& s) { s.flex_shrink = 0; }), {}, {0, 0, 150, 10}},
           {sized(150, 10), {}, {150, 0, 50, 10}}},
          {0, 0, 200, 100}}},
        {"margin padding border",
         {with(sized(300, 200),
               [](Style& s) {
                   s.padding = UiRect::all(Val::px(10));
                   // Content starts at 5 + 10 = 15 on both axes. The first child's margins move it
                   // to (22, 18); the second starts at 22 + 50 + 4 = 76.
                   s.border = UiRect::all(Val::px(5));
               }),
          {{with(sized(50, 50), [](Style& s) { s.margin = UiRect::px(7, 0, 3, 0); }),
            {},
            {22, 18, 50, 50}},
           {with(sized(50, 50), [](Style& s) { s.margin = UiRect::px(4, 0, 0, 0); }),
            {},
            {76, 15, 50, 50}}},
          {0, 0, 300, 200}}},
        {"percent of content box",
         {with(sized(400, 200), [](Style& s) { s.padding = UiRect::all(Val::px(20)); }),
          {{with({},
                 [](Style& s) {
                     // Percentages refer to the content box, 360 x 160 after padding, which gives
                     // 180 x 40.
                     s.width = Val::percent(50);
                     s.height = Val::percent(25);
                 }),
            {},
            {20, 20, 180, 40}}},
          {0, 0, 400, 200}}},
        {"auto size from children",
         {with({}, [](Style& s) { s.padding = UiRect::all(Val::px(5)); }),
          {{sized(40, 30), {}, {5, 5, 40, 30}}, {sized(60, 50), {}, {45, 5, 60, 50}}},
          {0, 0, 110, 60}}},
        {"min width on auto root",
         {with({}, [](Style& s) { s.min_width = Val::px(200); }),
          {{sized(50, 20), {}, {0, 0, 50, 20}}},
          {0, 0, 200, 20}}},
        {"row gap and column gap",
         {with(row_of(300, 100, FD::Row), [](Style& s) { s.column_gap = Val::px(10); }),
          {{sized(50, 50), {}, {0, 0, 50, 50}},
           {sized(50, 50), {}, {60, 0, 50, 50}},
           {sized(50, 50), {}, {120, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"wrap with gaps",
         {with({},
               [](Style& s) {
                   s.width = Val::px(100);
                   s.flex_wrap = FlexWrap::Wrap;
                   // The column gap counts when lines are broken: 40 + 10 + 40 = 90 fits in 100, a
                   // third item does not. The row gap then puts the second line at 20 + 5 = 25,
                   // and the auto height becomes 45.
                   s.column_gap = Val::px(10);
                   s.row_gap = Val::px(5);
               }),
          {{sized(40, 20), {}, {0, 0, 40, 20}},
           {sized(40, 20), {}, {50, 0, 40, 20}},
           {sized(40, 20), {}, {0, 25, 40, 20}}},
          {0, 0, 100, 45}}},
        {"wrap reverse packs from the bottom",
         {with(sized(100, 100),
               [](Style& s) {
                   // Lines stack upwards from the bottom edge: the first at 100 - 20 = 80, the
                   // second at 60.
                   s.flex_wrap = FlexWrap::WrapReverse;
                   // Keeps the lines packed. The next case leaves this at its default, where spare
                   // height is shared out: lines of 20 and 0 in 100 each gain 40, so the second
                   // starts at 60 and its auto-height item becomes 40 high.
                   s.align_content = AlignContent::Start;
               }),
          {{sized(40, 20), {}, {0, 80, 40, 20}},
           {sized(40, 20), {}, {40, 80, 40, 20}},
           {sized(40, 20), {}, {0, 60, 40, 20}}},
          {0, 0, 100, 100}}},
        {"wrap with align content stretch",
         {with(sized(100, 100), [](Style& s) { s.flex_wrap = FlexWrap::Wrap; }),
          {{sized(60, 20), {}, {0, 0, 60, 20}},
           {with({}, [](Style& s) { s.width = Val::px(60); }), {}, {0, 60, 60, 40}}},
          {0, 0, 100, 100}}},
        {"column wrap",
         {with({},
               [](Style& s) {
                   // The fixed height is what breaks the column: two items take 80, and a third
                   // would need 120. It starts a new column at x = 30, and the auto width becomes
                   // 60.
                   s.height = Val::px(100);
                   s.flex_direction = FlexDirection::Column;
                   s.flex_wrap = FlexWrap::Wrap;
               }),
          {{sized(30, 40), {}, {0, 0, 30, 40}},
           {sized(30, 40), {}, {0, 40, 30, 40}},
           {sized(30, 40), {}, {30, 0, 30, 40}}},
          {0, 0, 60, 100}}},
        {"absolute insets in px and percent",
         {with(sized(400, 300),
               [](Style& s) {
                   // Absolute children ignore this padding and are placed from the inner edge of
                   // the border, in a box of 396 x 296 that starts at (2, 2).
                   s.padding = UiRect::all(Val::px(10));
                   s.border = UiRect::all(Val::px(2));
               }),
          {{with(sized(50, 50),
                 [](Style& s) {
                     s.position_type = PositionType::Absolute;
                     // Inset plus border: 10 + 2 = 12 across and 20 + 2 = 22 down.
                     s.left = Val::px(10);
                     s.top = Val::px(20);
                 }),
            {},
            {12, 22, 50, 50}},
           {with(sized(50, 50),
                 [](Style& s) {
                     s.position_type = PositionType::Absolute;
                     // Measured back from the far edges: 400 - 2 - 10 - 50 = 338 and 300 - 2 - 5 -
                     // 50 = 243.
                     s.right = Val::px(10);
                     s.bottom = Val::px(5);
                 }),
            {},
            {338, 243, 50, 50}},
           {with(sized(10, 10),
                 [](Style& s) {
                     s.position_type = PositionType::Absolute;
                     // Percentages use the same 396 x 296 box: 198 + 2 = 200 across and 29.6 + 2 =
                     // 31.6 down.
                     s.left = Val::percent(50);
                     s.top = Val::percent(10);
                 }),
            {},
            {200, 31.6f, 10, 10}},
           {with({},
                 [](Style& s) {
                     s.position_type = PositionType::Absolute;
                     // With both sides set and no width, the width follows from the insets: 396 -
                     // 10 - 20 = 366.
                     s.left = Val::px(10);
                     s.right = Val::px(20);
                     s.top = Val::px(0);
                     s.height = Val::px(5);
                 }),
            {},
            {12, 2, 366, 5}},
           // Out of the flow: the next in-flow child starts at the content box.
           {sized(30, 30), {}, {12, 12, 30, 30}}},
          {0, 0, 400, 300}}},
        {"display none skips the subtree",
         {row_of(300, 100, FD::Row),
          {{with(sized(50, 50), [](Style& s) { s.display = Display::None; }),
            {{sized(10, 10), {}, {}}},
            {}},
           {sized(50, 50), {}, {0, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"relative offsets",
         {row_of(300, 100, FD::Row),
          {{with(sized(50, 50),
                 [](Style& s) {
                     // The offset moves only this node. Its sibling still starts from x = 50, and
                     // its own right inset of 5 then pulls it back to 45.
                     s.left = Val::px(5);
                     s.top = Val::px(7);
                 }),
            {},
            {5, 7, 50, 50}},
           {with(sized(50, 50), [](Style& s) { s.right = Val::px(5); }), {}, {45, 0, 50, 50}}},
          {0, 0, 300, 100}}},
        {"full-window root with centred label",
         {with({},
               [](Style& s) {
                   s.position_type = PositionType::Absolute;
                   // A root has no parent, so its percentages resolve against the 800 x 600
                   // viewport.
                   s.width = Val::percent(100);
                   s.height = Val::percent(100);
               }),
          {{with({},
                 [](Style& s) {
                     s.position_type = PositionType::Absolute;
                     // Places the left edge at 400; the label's own width of 40 plays no part.
                     s.left = Val::percent(50);
                     s.top = Val::px(8);
                 }),
            {},
            {400, 8, 40, 10},
            fixed(40, 10)},
           {with(sized(240, 64),
                 [](Style& s) {
                     // Half the free space on each axis: (240 - 80) / 2 = 80 and (64 - 20) / 2 =
                     // 22.
                     s.justify_content = JustifyContent::Center;
                     s.align_items = AlignItems::Center;
                 }),
            {{{}, {}, {80, 22, 80, 20}, fixed(80, 20)}},
            {0, 0, 240, 64}}},
          {0, 0, 800, 600}}},
        {"column reverse puts content at the bottom",
         {with(row_of(420, 220, FD::ColumnReverse),
               [](Style& s) { s.padding = UiRect::all(Val::px(6)); }),
          {{{}, {}, {6, 184, 408, 30}, fixed(100, 30)}},
          {0, 0, 420, 220}}},
        {"text stretched in a column wraps at its width",
         {row_of(100, 300, FD::Column), {{{}, {}, {0, 0, 100, 20}, words(5)}}, {0, 0, 100, 300}}},
        {"text in a row fits the available width",
         {with({}, [](Style& s) { s.width = Val::px(100); }),
          {{{}, {}, {0, 0, 90, 20}, words(5)}},
          {0, 0, 100, 20}}},
        {"max width wraps text in an auto box",
         {with({},
               [](Style& s) {
                   s.position_type = PositionType::Absolute;
                   // The limit includes the padding, so the text gets 65 - 4 = 61: two words per
                   // line, three lines. The box then closes around the 60 x 30 text and ends at 64
                   // x 34, below its maximum.
                   s.max_width = Val::px(65);
                   s.padding = UiRect::all(Val::px(2));
               }),
          {{{}, {}, {2, 2, 60, 30}, words(5)}},
          {0, 0, 64, 34}}},
        {"text line breaks shrink with siblings",
         {with(sized(100, 100), [](Style& s) { s.align_items = AlignItems::Start; }),
          {{with(sized(40, 10), [](Style& s) { s.flex_shrink = 0; }), {}, {0, 0, 40, 10}},
           {{}, {}, {40, 0, 60, 30}, words(5)}},
          {0, 0, 100, 100}}},
        {"text keeps its content height in a short column",
         {row_of(100, 15, FD::ColumnReverse),
          {{{}, {}, {0, -15, 100, 30}, words(9)}},
          {0, 0, 100, 15}}},
        {"text shrinks no further than its longest word",
         {with(sized(20, 100), [](Style& s) { s.align_items = AlignItems::Start; }),
          {{{}, {}, {0, 0, 30, 50}, words(5)}},
          {0, 0, 20, 100}}},
    };
    // Each case builds its own tree, and a fatal assertion returns only from check, so one failing
    // case does not stop the others.
    for (const Case& c : cases)
        check(c);
}

TEST(Layout, RootsUseTheViewportAndStayIndependent) {
    LayoutTree tree;
    Style a = sized(100, 50);
    // Its insets count from the viewport's far corner: 640 - 100 = 540 and 480 - 50 = 430.
    a.position_type = PositionType::Absolute;
    a.right = Val::px(0);
    a.bottom = Val::px(0);
    Style b = sized(10, 10);
    // A root in normal flow starts at the origin, shifted by its own inset and not by the root
    // before it.
    b.left = Val::px(3);
    tree.nodes = {{a, {}, {}}, {b, {}, {}}};
    tree.roots = {0, 1};
    std::vector<Rect> rects;
    compute_layout(tree, {640, 480}, rects);
    EXPECT_EQ(rects[0], (Rect{540, 430, 100, 50}));
    EXPECT_EQ(rects[1], (Rect{3, 0, 10, 10}));
}

TEST(Layout, DeepNestingStaysFast) {
    // A chain of auto-sized containers measures each level a bounded number of times.
    LayoutTree tree;
    int measured = 0;
    const int depth = 40;
    for (int i = 0; i < depth; ++i) {
        Style s;
        s.padding = UiRect::all(Val::px(1));
        // Alternating directions make the main axis of one level the cross axis of the next, so
        // sizes are needed along both axes all the way down.
        s.flex_direction = (i % 2) ? FlexDirection::Column : FlexDirection::Row;
        tree.nodes.push_back({s, {}, {}});
        if (i > 0)
            tree.nodes[static_cast<std::size_t>(i - 1)].children.push_back(
                static_cast<std::uint32_t>(i));
    }
    // Only the innermost node has content, so the counter shows how often the whole chain was
    // walked. It is captured by reference and outlives the layout call.
    tree.nodes.back().measure = [&measured](std::optional<float>, std::optional<float>,
                                            std::optional<float>) {
        ++measured;
        return glm::vec2{10, 10};
    };
    tree.roots = {0};
    std::vector<Rect> rects;
    compute_layout(tree, {800, 600}, rects);
    // Every level, the leaf included, adds 1 of padding on both sides: 10 + 2 * 40 = 90.
    EXPECT_EQ(rects[0].w, 10 + 2 * depth);
    // The leaf sits inside 39 ancestors, each shifting it by 1.
    EXPECT_EQ(rects[static_cast<std::size_t>(depth - 1)].x, static_cast<float>(depth - 1));
    // If each of the 39 containers measured its child twice, the calls would multiply to 2^39. The
    // bound leaves room for several passes but not for such growth.
    EXPECT_LT(measured, 1000);
}

} // namespace
} // namespace engine::ui
