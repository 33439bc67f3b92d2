// The incremental layout against the full one: after each edit, UiLayout::update must leave
// exactly what compute_ui gives for the edited tree, and redo only what the edit touches.

#include "engine/ui/ui_tree.hpp"
#include "tree_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace engine::ui {
namespace {

struct Edit {
    const char* what;
    std::function<void(UiTree&, UiLayout&)> apply;
    std::size_t max_touched; // nodes whose rectangles may be rewritten
};

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = FontSystem::create();
        ASSERT_TRUE(fonts->load_font(BRIMLOW_SYSTEM_FONT));
        // A window with a title and a wrapping text, and labels placed like name labels.
        UiNodeDesc window;
        window.style.position_type = PositionType::Absolute;
        window.style.left = Val::px(40);
        window.style.top = Val::px(30);
        window.style.width = Val::px(220);
        window.style.flex_direction = FlexDirection::Column;
        window.style.padding = UiRect::all(Val::px(6));
        window.background = Color::white();
        win = add(window, std::nullopt);
        UiNodeDesc title;
        title.text = UiText{"Inventory", 18.0f};
        win_title = add(title, win);
        UiNodeDesc body;
        body.text = UiText{"A long line of text that wraps inside the window", 14.0f};
        win_body = add(body, win);
        for (int i = 0; i < 3; ++i) {
            UiNodeDesc label;
            label.style.position_type = PositionType::Absolute;
            label.style.left = Val::px(100.0f + 150.0f * static_cast<float>(i));
            label.style.top = Val::px(200);
            if (i == 1) {
                label.style.margin = UiRect::all(Val::px(3));
                label.style.padding = UiRect::all(Val::px(2));
            }
            label.text = UiText{"hero" + std::to_string(i) + " [12]", 14.0f};
            labels[i] = add(label, std::nullopt);
        }
    }
    std::uint32_t add(UiNodeDesc d, std::optional<std::uint32_t> parent) {
        return testing_support::add_node(tree, std::move(d), parent);
    }
    // The incremental result equals a fresh full layout, glyph for glyph.
    void expect_same_as_full(const UiComputed& got, const char* what) {
        UiComputed want;
        TextLayoutCache cache;
        compute_ui(tree, *fonts, viewport, 1.0f, want, &cache);
        EXPECT_EQ(got.rects, want.rects) << what;
        EXPECT_EQ(got.draw_order, want.draw_order) << what;
        ASSERT_EQ(got.texts.size(), want.texts.size()) << what;
        for (std::size_t i = 0; i < got.texts.size(); ++i) {
            EXPECT_EQ(got.texts[i].size, want.texts[i].size) << what << " node " << i;
            ASSERT_EQ(got.texts[i].glyphs.size(), want.texts[i].glyphs.size()) << what;
            for (std::size_t g = 0; g < got.texts[i].glyphs.size(); ++g)
                EXPECT_EQ(got.texts[i].glyphs[g].pos, want.texts[i].glyphs[g].pos) << what;
        }
    }

    // Runs `steps` once without and once with a text layout cache, each time on a fresh tree
    // laid out in full.
    void with_and_without_cache(
        const std::function<void(UiLayout&, UiComputed&, TextLayoutCache*)>& steps) {
        for (bool cached : {false, true}) {
            SetUp();
            TextLayoutCache cache;
            UiLayout layout;
            UiComputed got;
            layout.full(tree, *fonts, viewport, 1.0f, got, cached ? &cache : nullptr);
            steps(layout, got, cached ? &cache : nullptr);
            tree = UiTree{};
        }
    }

    glm::vec2 viewport{800, 600};
    std::unique_ptr<FontSystem> fonts;
    UiTree tree;
    std::uint32_t win = 0, win_title = 0, win_body = 0;
    std::uint32_t labels[3] = {};
};

TEST_F(UiLayoutTest, EditsLayOutOnlyWhatTheyTouchAndMatchAFullLayout) {
    auto move_label = [&](int i, float left, float top) {
        return [=, this](UiTree& t, UiLayout& l) {
            t.nodes[labels[i]].style.left = Val::px(left);
            t.nodes[labels[i]].style.top = Val::px(top);
            l.moved(labels[i]);
        };
    };
    const Edit edits[] = {
        {"a label moves", move_label(0, 130, 210), 1},
        {"a label with margin and padding moves", move_label(1, 400.5f, 20.25f), 1},
        // Near the right edge the label no longer fits on one line and wraps.
        {"a label moves to the edge", move_label(2, 760, 100), 1},
        {"and back", move_label(2, 300, 100), 1},
        {"a label moves by a percentage",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[0]].style.left = Val::percent(50);
             l.moved(labels[0]);
         },
         1},
        {"a label is placed from the right",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[0]].style.left = Val::auto_();
             t.nodes[labels[0]].style.right = Val::px(10);
             l.moved(labels[0]);
         },
         1},
        {"a label moves off the right edge", move_label(2, 900, 100), 1},
        {"and further off", move_label(2, 950, 120), 1},
        {"a label moves and gets a margin",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[0]].style.left = Val::px(20);
             t.nodes[labels[0]].style.margin = UiRect::all(Val::px(4));
             l.layout_changed(labels[0]);
         },
         1},
        {"and moves again", move_label(0, 25, 30), 1},
        {"a label's text changes",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[1]].text->text = "a much longer name [3]";
             l.text_changed(labels[1]);
         },
         1},
        {"a label hides",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[2]].style.display = Display::None;
             l.order_changed(labels[2]);
         },
         1},
        {"a hidden label moves", move_label(2, 10, 10), 1},
        {"and shows again",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[labels[2]].style.display = Display::Flex;
             l.order_changed(labels[2]);
         },
         1},
        {"the window's body text changes",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[win_body].text->text = "Short";
             l.text_changed(win_body);
         },
         3},
        {"the window gets wider",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[win].style.width = Val::px(400);
             l.layout_changed(win);
         },
         3},
        {"the window moves",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[win].style.left = Val::px(5);
             l.layout_changed(win);
         },
         3},
        {"the window's title grows",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[win_title].text->size = 24.0f;
             l.text_changed(win_title);
         },
         3},
        {"the window rises above the labels",
         [&](UiTree& t, UiLayout& l) {
             t.nodes[win].global_z = 5;
             l.order_changed(win);
         },
         3},
    };
    with_and_without_cache([&](UiLayout& layout, UiComputed& got, TextLayoutCache* c) {
        expect_same_as_full(got, "full");
        EXPECT_FALSE(layout.pending());
        EXPECT_TRUE(layout.update(tree, *fonts, got, c).empty()) << "nothing changed";
        for (const Edit& e : edits) {
            e.apply(tree, layout);
            ASSERT_TRUE(layout.pending()) << e.what;
            EXPECT_LE(layout.update(tree, *fonts, got, c).size(), e.max_touched) << e.what;
            EXPECT_FALSE(layout.pending()) << e.what;
            expect_same_as_full(got, e.what);
        }
    });
}

// place_moved places a moved label at once (or hands it to update() when it may change size);
// either way the next update() lists it and leaves what a full layout gives.
TEST_F(UiLayoutTest, LabelsPlacedAtOnceMatchAFullLayout) {
    struct Move {
        int label;
        float left, top;
        bool also_text; // the label's text changes in the same frame, after its move
    };
    // Label 2 goes to the right edge (where it wraps), back, and to the edge again.
    const Move moves[] = {
        {0, 130, 210, false}, {1, 400.5f, 20.25f, false}, {2, 760, 100, false},
        {2, 300, 100, false}, {2, 760, 100, false},       {2, 900, 100, false},
        {2, 950, 120, false}, {0, -30, -5, false},        {1, 200, 200, true},
        {1, 210, 200, false},
    };
    with_and_without_cache([&](UiLayout& layout, UiComputed& got, TextLayoutCache* c) {
        int step = 0;
        for (const Move& m : moves) {
            const std::string what = "move " + std::to_string(step++);
            Style& s = tree.nodes[labels[m.label]].style;
            s.left = Val::px(m.left);
            s.top = Val::px(m.top);
            layout.place_moved(tree, labels[m.label], got);
            if (m.also_text) {
                tree.nodes[labels[m.label]].text->text = "renamed [7]";
                layout.text_changed(labels[m.label]);
            }
            ASSERT_TRUE(layout.pending()) << what;
            const auto& touched = layout.update(tree, *fonts, got, c);
            EXPECT_TRUE(std::find(touched.begin(), touched.end(), labels[m.label]) != touched.end())
                << what;
            EXPECT_FALSE(layout.pending()) << what;
            expect_same_as_full(got, what.c_str());
        }
    });
}

TEST_F(UiLayoutTest, AMovedLeafIsPlacedWhereAFullLayoutPutsIt) {
    // The shortcut for moved labels against the layout itself, over many places.
    LayoutTree lt;
    lt.nodes.resize(1);
    lt.roots = {0};
    const glm::vec2 natural{61.0f, 17.0f};
    lt.nodes[0].measure = [&](std::optional<float> w, std::optional<float>,
                              std::optional<float> avail) {
        const std::optional<float> max = w ? w : avail;
        // Wraps to two lines when narrower than its natural width.
        return !max || *max >= natural.x ? natural : glm::vec2{*max, natural.y * 2};
    };
    Style& s = lt.nodes[0].style;
    s.position_type = PositionType::Absolute;
    s.margin = UiRect{Val::px(2), Val::px(3), Val::px(1), Val::px(4)};
    s.padding = UiRect::all(Val::px(5));
    s.border = UiRect::all(Val::percent(0.5f));
    std::vector<Rect> rects;
    int placed = 0, placed_narrow = 0;
    for (bool from_right : {false, true}) {
        s.left = from_right ? Val::auto_() : Val::px(0);
        s.right = from_right ? Val::px(0) : Val::auto_();
        s.top = Val::px(0);
        compute_layout(lt, viewport, rects);
        Rect old = rects[0];
        Style before = s;
        // Across the window and past its right edge, where the label narrows and wraps.
        for (float x = -50.0f; x < 900.0f; x += 7.3f) {
            (from_right ? s.right : s.left) = Val::px(x);
            s.top = Val::percent(x / 10.0f);
            compute_layout(lt, viewport, rects);
            const auto fast = moved_leaf_rect(lt, viewport, 0, before, old, natural);
            if (fast) {
                EXPECT_EQ(*fast, rects[0]) << x;
                ++placed;
                if (rects[0].w < natural.x) ++placed_narrow;
            }
            old = rects[0];
            before = s;
        }
    }
    EXPECT_GT(placed, 200); // all but the places where the offered width changes below natural
    EXPECT_GT(placed_narrow, 5);
}

} // namespace
} // namespace engine::ui
