// UI layer speed: a full flex layout of a 300-node tree, and a steady UI frame (layout with text,
// draw list, batching) in which no glyph is rasterized and nothing reaches the atlas.

#include "engine/ui/layout.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/ui/ui_tree.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine::ui;

// A HUD-like tree: a full-window root, 20 windows (column, padding, gaps), each with a title bar
// (row, space-between, two texts) and a wrapping body of cells with labels, plus a few loose
// labels: 300 nodes.
template <class AddLeaf>
void build_tree(std::size_t& count, AddLeaf&& add_node) {
    // add_node takes a style, the parent's index (-1 for the root) and a text or null, and returns
    // the new node's index. Parents are always added before their children, so a parent index
    // refers to an existing node.
    Style root;
    root.width = Val::percent(100);
    root.height = Val::percent(100);
    const auto r = add_node(root, -1, nullptr);
    // Each window adds 14 nodes: itself, the bar with two texts, the body, four cells with a label
    // each, and the status line. 21 * 14 = 294, and the root and five loose labels bring it to
    // 300.
    for (int w = 0; w < 21; ++w) {
        Style win;
        win.position_type = PositionType::Absolute;
        // Absolute windows leave the root's flow and overlap in a staircase, from 10, 10 for the
        // first to 610, 410 for the last.
        win.left = Val::px(static_cast<float>(10 + 30 * w));
        win.top = Val::px(static_cast<float>(10 + 20 * w));
        win.width = Val::px(280);
        win.flex_direction = FlexDirection::Column;
        win.border = UiRect::all(Val::px(2));
        const auto wi = add_node(win, static_cast<int>(r), nullptr);
        Style bar;
        bar.width = Val::percent(100);
        bar.height = Val::px(28);
        bar.padding = UiRect::axes(Val::px(8), Val::px(0));
        bar.justify_content = JustifyContent::SpaceBetween;
        bar.align_items = AlignItems::Center;
        const auto b = add_node(bar, static_cast<int>(wi), nullptr);
        add_node(Style{}, static_cast<int>(b), "Inventory");
        add_node(Style{}, static_cast<int>(b), "x");
        Style body;
        body.padding = UiRect::all(Val::px(10));
        // The four cells need 4 * 40 + 3 * 3 = 169 pixels of the row, so the long status line does
        // not fit beside them and wraps.
        body.flex_wrap = FlexWrap::Wrap;
        body.row_gap = Val::px(3);
        body.column_gap = Val::px(3);
        const auto bo = add_node(body, static_cast<int>(wi), nullptr);
        for (int c = 0; c < 4; ++c) {
            Style cell;
            cell.width = Val::px(40);
            cell.height = Val::px(40);
            cell.border = UiRect::all(Val::px(1));
            cell.justify_content = JustifyContent::Center;
            cell.align_items = AlignItems::Center;
            const auto ce = add_node(cell, static_cast<int>(bo), nullptr);
            add_node(Style{}, static_cast<int>(ce), "12");
        }
        add_node(Style{}, static_cast<int>(bo), "HP: 40 / 40   Attack: 3 + 1d4   Armor: 2");
    }
    for (int i = 0; i < 5; ++i)
        add_node(Style{}, static_cast<int>(r), "FPS: 60");
    count = 0;
}

// Times compute_layout alone. Text is replaced by a simple measuring function, so no font work is
// included.
void BM_Layout300(benchmark::State& state) {
    LayoutTree tree;
    std::size_t unused = 0;
    build_tree(unused, [&](const Style& s, int parent, const char* text) {
        // The id is the size before the push, which is the index the node is about to get.
        const auto id = static_cast<std::uint32_t>(tree.nodes.size());
        LayoutNode n{s, {}, {}};
        if (text) {
            // Text is taken as 7 pixels per character. The width is captured by value, so the
            // callback does not depend on the string later.
            const float w = 7.0f * static_cast<float>(std::string(text).size());
            n.measure = [w](std::optional<float> width, std::optional<float>,
                            std::optional<float> avail) {
                // A given width wins over the available one; with neither, the text keeps its full
                // width on one line. The 40-character status line is 280 wide, so a limit of 256
                // gives ceil(280 / 256) = 2 lines and a size of 256 by 30. The lower bound of 1
                // avoids dividing by zero when the limit is 0.
                const std::optional<float> lim = width ? width : avail;
                const float lines = (lim && *lim < w) ? std::ceil(w / std::max(*lim, 1.0f)) : 1.0f;
                return glm::vec2{lim ? std::min(w, *lim) : w, 15.0f * lines};
            };
        }
        tree.nodes.push_back(std::move(n));
        // Links are made by index after the push, because growing the vector may move the nodes
        // and leave references to them dangling.
        if (parent < 0)
            tree.roots.push_back(id);
        else
            tree.nodes[static_cast<std::size_t>(parent)].children.push_back(id);
        return id;
    });
    std::vector<Rect> rects;
    for (auto _ : state) {
        compute_layout(tree, {1280, 720}, rects);
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_Layout300)->Unit(benchmark::kMicrosecond);

// Runs the UI steps directly, without an App: layout, then the draw list from the computed nodes,
// then batches from that list. Each step reads the result of the one before.
void BM_SteadyUiFrame300(benchmark::State& state) {
    auto fonts = FontSystem::create();
    fonts->load_font(BRIMLOW_SYSTEM_FONT);
    UiTree tree;
    std::size_t unused = 0;
    build_tree(unused, [&](const Style& s, int parent, const char* text) {
        const auto id = static_cast<std::uint32_t>(tree.nodes.size());
        UiNodeDesc d;
        d.style = s;
        d.background = engine::Color::srgb(0.25f, 0.28f, 0.30f);
        d.radius = {4, 4, 4, 4};
        if (text) d.text = UiText{text, 13.0f};
        tree.nodes.push_back(std::move(d));
        if (parent < 0)
            tree.roots.push_back(id);
        else
            tree.nodes[static_cast<std::size_t>(parent)].children.push_back(id);
        return id;
    });
    UiComputed c;
    TextLayoutCache cache;
    UiDrawList list;
    UiGeometry g;
    // The first frame fills the glyph cache and the atlas.
    compute_ui(tree, *fonts, {1280, 720}, 1.0f, c, &cache);
    (void)fonts->atlas().take_dirty();
    // The baseline is read after the warm-up frame, whose atlas changes have also been taken
    // already, so both counters cover only the timed rounds.
    const auto rasterized = fonts->glyphs_rasterized();
    std::uint64_t atlas_changes = 0;
    for (auto _ : state) {
        compute_ui(tree, *fonts, {1280, 720}, 1.0f, c, &cache);
        // The list is kept between rounds, so its old quads are removed before the tree is drawn
        // into it again.
        list.quads.clear();
        build_draw_list(tree, c, list);
        build_batches(list, 1.0f, {fonts->atlas().width(), fonts->atlas().height()}, g);
        // take_dirty also clears the pending change, so a change is counted in one round and not
        // again in the next.
        if (fonts->atlas().take_dirty()) ++atlas_changes;
        benchmark::DoNotOptimize(g.vertices.data());
    }
    // This and atlas_uploads are totals over the whole run, not averages per frame; a steady frame
    // keeps both at zero.
    state.counters["glyphs_rasterized"] =
        static_cast<double>(fonts->glyphs_rasterized() - rasterized);
    state.counters["atlas_uploads"] = static_cast<double>(atlas_changes);
    state.counters["batches"] = static_cast<double>(g.batches.size());
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_SteadyUiFrame300)->Unit(benchmark::kMicrosecond);

// The same tree as entities: one app frame (interaction, layout system writing ComputedNode).
void BM_AppFrame300(benchmark::State& state) {
    engine::App app;
    app.add_plugin(UiPlugin{});
    app.insert_resource(UiViewport{{1280.0f, 720.0f}, 1.0f});
    app.set_time_step(1.0 / 60.0);
    engine::World& w = app.world();
    std::vector<engine::Entity> entities;
    std::size_t unused = 0;
    // build_tree works with plain indices, so `entities` maps each index back to its Entity. It
    // must grow by one per call, in order, for parent lookups to hit the right node.
    build_tree(unused, [&](const Style& s, int parent, const char* text) {
        const engine::Entity e = w.spawn(
            Node{s}, BackgroundColor{engine::Color::srgb(0.25f, 0.28f, 0.30f)}, Interaction::None);
        if (text) w.insert(e, Text{text});
        if (parent >= 0) w.set_parent(e, entities[static_cast<std::size_t>(parent)]);
        entities.push_back(e);
        return static_cast<std::uint32_t>(entities.size() - 1);
    });
    // The first update lays out the freshly spawned tree outside the timing.
    app.update();
    for (auto _ : state) {
        // The pointer is inserted anew each round at the same spot. It lies over window 2 (left
        // 70, top 50), so the interaction pass has nodes under it.
        w.insert_resource(UiPointer{glm::vec2{100.0f, 100.0f}, false, false});
        app.update();
    }
    state.counters["nodes"] = static_cast<double>(entities.size());
}
BENCHMARK(BM_AppFrame300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
