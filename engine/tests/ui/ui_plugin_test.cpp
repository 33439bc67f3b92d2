/*
 * Runs the UI plugin through whole app frames and checks what it writes back to entities: laid-out
 * rects, interaction states and counts of layout passes. Most tests share a fixture that sets the
 * viewport and pointer as resources, so no window is needed, while the last one sends physical
 * cursor and mouse events through the headless backend. A tree is built by spawning nodes and
 * linking them with set_parent, and a frame has to run before its ComputedNode can be read.
 * Picking runs in Update and layout in Last, so a pointer is tested against the rects of the frame
 * before.
 */
#include "engine/platform/headless_app.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace engine::ui {
namespace {

// The position type stays at its default, so the node takes a place in its parent's flex flow.
Node sized(float w, float h) {
    Node n;
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}

// Absolute nodes leave the flow, which lets a test place top-level nodes so that they overlap at
// known coordinates.
Node at(float l, float t, float w, float h) {
    Node n = sized(w, h);
    n.position_type = PositionType::Absolute;
    n.left = Val::px(l);
    n.top = Val::px(t);
    return n;
}

// Holds one app per test with the UI plugin alone; tests move time forward through frame() or
// app.update().
class UiApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugin(UiPlugin{});
        // At 800x600 logical units and scale 1, pointer positions and expected rects can be
        // written in the same numbers.
        app.insert_resource(UiViewport{{800.0f, 600.0f}, 1.0f});
        app.set_time_step(1.0 / 60.0);
    }
    // One frame with the pointer at p (none: outside the window).
    void frame(std::optional<glm::vec2> p, bool just_pressed = false, bool held = false) {
        // The pointer has to be in place before the update that picks with it. It is replaced each
        // time, so a press from the last frame does not linger unless the caller passes it again.
        app.world().insert_resource(UiPointer{p, just_pressed, held});
        app.update();
    }
    // Dereferences the lookup directly, so the entity must carry an Interaction.
    Interaction state(Entity e) { return *app.world().get<Interaction>(e); }
    App app;
};

TEST_F(UiApp, LayoutWritesComputedNodesFromTheEntityTree) {
    World& w = app.world();
    Node root_style;
    root_style.width = Val::percent(100);
    root_style.height = Val::percent(100);
    root_style.flex_direction = FlexDirection::Column;
    root_style.align_items = AlignItems::Center;
    const Entity root = w.spawn(root_style);
    const Entity a = w.spawn(sized(240, 64));
    const Entity label = w.spawn(Node{}, Text{"Join Server"}, TextFont{22.0f});
    const Entity b = w.spawn(sized(100, 10));
    const Entity stray = w.spawn(Text{"not a node"}); // a child without Node is skipped
    w.set_parent(a, root);
    w.set_parent(label, a);
    // The stray sits between a and b in child order, so the check on b also shows that a skipped
    // child takes up no space.
    w.set_parent(stray, root);
    w.set_parent(b, root);
    app.update();
    EXPECT_EQ(w.get<ComputedNode>(root)->rect, (Rect{0, 0, 800, 600}));
    // Centred across the column: (800 - 240) / 2 = 280. For b it is (800 - 100) / 2 = 350, with y
    // 64 just below a.
    EXPECT_EQ(w.get<ComputedNode>(a)->rect, (Rect{280, 0, 240, 64}));
    EXPECT_EQ(w.get<ComputedNode>(b)->rect, (Rect{350, 64, 100, 10}));
    const Rect l = w.get<ComputedNode>(label)->rect;
    // The exact text width depends on the font, so only a lower bound is checked.
    EXPECT_GT(l.w, 80.0f);
    EXPECT_EQ(l.h, 64.0f); // stretched across the row
    EXPECT_FALSE(w.has<ComputedNode>(stray));

    // A resized window relays out.
    w.insert_resource(UiViewport{{400.0f, 300.0f}, 2.0f});
    app.update();
    // Rects stay in logical units: (400 - 240) / 2 = 80. The scale of 2 is stored beside the rect
    // and not multiplied into it.
    EXPECT_EQ(w.get<ComputedNode>(a)->rect, (Rect{80, 0, 240, 64}));
    EXPECT_EQ(w.get<ComputedNode>(a)->scale, 2.0f);
}

TEST_F(UiApp, PressFiresOnceAndStatesChangeOnlyWhenTheyDiffer) {
    World& w = app.world();
    const Entity button = w.spawn(at(10, 10, 100, 40), Button{}, Interaction::None);
    // The system below captures these by reference and the app outlives the test body, so no frame
    // may run once the body has returned.
    int changes = 0, presses = 0;
    // Ordering it after ui_interaction lets the counter see a state change in the frame that made
    // it, which the per-step totals below rely on.
    app.add_systems(Update,
                    [&](World& world) {
                        world.query<const Interaction>(Changed<Interaction>{})
                            .each([&](const Interaction& i) {
                                ++changes;
                                if (i == Interaction::Pressed) ++presses;
                            });
                    })
        .after("ui_interaction");

    frame(std::nullopt);
    EXPECT_EQ(changes, 1); // a newly added state counts as changed
    const glm::vec2 on{20, 20}, off{300, 300};
    // One frame of input with the expected result; changes is the running total since the start,
    // not the number made by this step.
    struct Step {
        std::optional<glm::vec2> p;
        bool just, held;
        Interaction want;
        int changes;
    };
    // The steps depend on their order, since each starts from the state the last one left. The
    // total begins at 1 from the frame above, and a repeated hover or a held press leaves it as it
    // was.
    const std::vector<Step> steps = {
        {off, false, false, Interaction::None, 1},
        {on, false, false, Interaction::Hovered, 2},
        {on, false, false, Interaction::Hovered, 2},
        {on, true, true, Interaction::Pressed, 3},
        {on, false, true, Interaction::Pressed, 3},
        {off, false, true, Interaction::Pressed, 3}, // dragged off, still held
        {off, false, false, Interaction::None, 4},
        {on, true, true, Interaction::Pressed, 5},
        {on, false, false, Interaction::Hovered, 6},
        {std::nullopt, false, false, Interaction::None, 7},
    };
    int n = 0;
    for (const Step& s : steps) {
        frame(s.p, s.just, s.held);
        EXPECT_EQ(state(button), s.want) << "step " << n;
        EXPECT_EQ(changes, s.changes) << "step " << n;
        ++n;
    }
    // One for each step with just set; the frames that merely hold the button add none.
    EXPECT_EQ(presses, 2);
}

TEST_F(UiApp, OverlapWindowRootTitleBarCloseButtonAndTooltip) {
    World& w = app.world();
    // A full-window panel, spawned first so it lies behind the window.
    const Entity behind = w.spawn(at(0, 0, 800, 600), Interaction::None);
    Node win = at(100, 100, 200, 150);
    // In a column the title bar takes the top of the window, y 100 to 128, leaving the rest as
    // window body.
    win.flex_direction = FlexDirection::Column;
    // A window frame blocks: nothing beneath it gets the pointer, its own content still does.
    const Entity root = w.spawn(win, FocusPolicy::Block, Interaction::None);
    Node bar_style = sized(200, 28);
    // With two children, the title stays left and the 18 wide button goes to the right end, x 282
    // to 300, where the pointer at 290 finds it.
    bar_style.justify_content = JustifyContent::SpaceBetween;
    const Entity bar = w.spawn(bar_style, Interaction::None);
    const Entity title = w.spawn(Node{}, Text{"Inventory"});
    const Entity close = w.spawn(sized(18, 18), Button{}, Interaction::None);
    w.set_parent(bar, root);
    w.set_parent(title, bar);
    w.set_parent(close, bar);
    // A tooltip above everything, ignored by picking.
    Node tip = at(90, 90, 300, 300);
    const Entity tooltip = w.spawn(tip, GlobalZIndex{50}, IgnorePicking{}, Interaction::None);
    // Lays the tree out once, so that the next frame has rects to pick against.
    frame(std::nullopt);

    frame(glm::vec2{120, 110}, true, true); // on the title bar
    EXPECT_EQ(state(bar), Interaction::Pressed);
    EXPECT_EQ(state(root), Interaction::Pressed);
    // The point lies inside the tooltip, which spans 90 to 390 both ways, yet it takes no state.
    EXPECT_EQ(state(tooltip), Interaction::None);
    EXPECT_EQ(state(behind), Interaction::None);
    // Lets go of the button first: a pressed node stays Pressed while held is true, which would
    // hide the hover states checked next.
    frame(glm::vec2{120, 110});
    frame(glm::vec2{290, 110}); // on the close button: it blocks, its ancestors stay hovered
    EXPECT_EQ(state(close), Interaction::Hovered);
    EXPECT_EQ(state(bar), Interaction::Hovered);
    EXPECT_EQ(state(root), Interaction::Hovered);
    EXPECT_EQ(state(behind), Interaction::None);
    frame(glm::vec2{150, 200}); // window body: the frame is hit, the panel below is not
    EXPECT_EQ(state(root), Interaction::Hovered);
    EXPECT_EQ(state(bar), Interaction::None);
    EXPECT_EQ(state(behind), Interaction::None);
    // x 350 is past the window's right edge at 300 but still under the tooltip, so this also shows
    // that an ignored node lets the pointer through.
    frame(glm::vec2{350, 200}); // beside the window: the panel gets the pointer again
    EXPECT_EQ(state(root), Interaction::None);
    EXPECT_EQ(state(behind), Interaction::Hovered);

    // Hidden nodes are not picked.
    w.get_mut<Node>(root)->display = Display::None;
    // Two frames are needed: the first still picks against the layout made while the window was
    // shown, and the second sees it gone.
    frame(glm::vec2{150, 200});
    frame(glm::vec2{150, 200});
    EXPECT_EQ(state(root), Interaction::None);
}

TEST_F(UiApp, LaterTopLevelNodesDrawOnTopAndComputedNodeChangesOnce) {
    World& w = app.world();
    const Entity first = w.spawn(at(0, 0, 100, 100), Interaction::None, Button{});
    // The two squares share the area from 50 to 100 both ways, so the pointer at 75, 75 is over
    // both.
    const Entity second = w.spawn(at(50, 50, 100, 100), Interaction::None, Button{});
    int layout_changes = 0;
    // Runs after ui_layout in the same schedule, so a rect written in a frame is counted in that
    // frame.
    app.add_systems(Last,
                    [&](World& world) {
                        layout_changes += static_cast<int>(
                            world.query<const ComputedNode>(Changed<ComputedNode>{}).count());
                    })
        .after("ui_layout");
    frame(std::nullopt);
    frame(glm::vec2{75, 75});
    EXPECT_EQ(state(second), Interaction::Hovered);
    EXPECT_EQ(state(first), Interaction::None); // blocked by the later node on top
    // One change per node when its ComputedNode first appears; the second frame lays out to the
    // same result and adds none.
    EXPECT_EQ(layout_changes, 2);
    frame(glm::vec2{75, 75});
    EXPECT_EQ(layout_changes, 2);
    w.get_mut<Node>(first)->width = Val::px(120);
    frame(glm::vec2{75, 75});
    // Widening the first node changes its own rect and leaves the other absolute node alone, so
    // the total goes up by one.
    EXPECT_EQ(layout_changes, 3);
    const UiState& st = w.resource<UiState>();
    // draw_order holds node indices from back to front, and entities maps an index to its entity;
    // the last one drawn is on top.
    EXPECT_EQ(st.entities[st.computed.draw_order.back()], second);
}

// The plugin picks over the nodes that take a state or block only; its states must be those
// pick_ui gives for the whole tree: blocking nodes under plain containers (their ancestors with
// a state still hit), hidden and ignored nodes, a raised layer and many plain labels.
TEST_F(UiApp, PickingMatchesPickUiOverTheWholeTree) {
    World& w = app.world();
    Node win = at(100, 100, 300, 200);
    win.flex_direction = FlexDirection::Column;
    const Entity root = w.spawn(win, FocusPolicy::Block, Interaction::None);
    const Entity plain = w.spawn(sized(300, 60)); // no state, passes
    const Entity button = w.spawn(sized(40, 40), Button{}, Interaction::None);
    const Entity inner = w.spawn(sized(100, 60), Interaction::None);
    // A button without an Interaction: it blocks what is below but has no state of its own, so the
    // hit shows on its ancestors.
    const Entity deep = w.spawn(sized(30, 30), Button{});
    Node hidden_style = sized(50, 50);
    hidden_style.display = Display::None;
    const Entity hidden = w.spawn(hidden_style, Button{}, Interaction::None);
    w.set_parent(plain, root);
    w.set_parent(button, plain);
    w.set_parent(inner, root);
    w.set_parent(deep, inner);
    w.set_parent(hidden, root);
    w.spawn(at(0, 0, 800, 600), Interaction::None);
    w.spawn(at(80, 80, 100, 100), GlobalZIndex{5}, IgnorePicking{}, Interaction::None);
    w.spawn(at(350, 250, 120, 80), GlobalZIndex{3}, FocusPolicy::Block);
    for (int i = 0; i < 20; ++i)
        w.spawn(at(20.0f * static_cast<float>(i), 150, 60, 20), Text{"label"});
    // Fills the tree and the computed layout that the expected picks below are worked out from.
    frame(std::nullopt);

    const UiState& st = w.resource<UiState>();
    // Among these, (110, 110) is on the button under the plain container, (120, 170) on the
    // stateless button, (360, 260) on the raised blocker, (90, 90) under the ignored node beside
    // the window, and (30, 155) on plain labels.
    const std::vector<std::optional<glm::vec2>> places = {
        std::nullopt,        glm::vec2{110, 110}, glm::vec2{115, 115}, glm::vec2{120, 170},
        glm::vec2{105, 170}, glm::vec2{360, 260}, glm::vec2{90, 90},   glm::vec2{500, 500},
        glm::vec2{150, 105}, glm::vec2{390, 290}, glm::vec2{30, 155}};
    int step = 0;
    // Eleven places with four button combinations give 44 frames, and states carry over from one
    // to the next. In a failure message, step 13 is 3 * 4 + 1: place 3, not just pressed, held.
    for (const auto& p : places) {
        for (bool just : {false, true}) {
            for (bool held : {false, true}) {
                // What pick_ui gives for the tree with the states the nodes hold now.
                UiTree tree = st.tree;
                // The result depends on the state before the frame, as a held press stays Pressed,
                // so the live states are copied in before frame() overwrites them.
                for (std::size_t i = 0; i < tree.nodes.size(); ++i)
                    if (const Interaction* now = w.get<Interaction>(st.entities[i]))
                        tree.nodes[i].interaction = *now;
                std::vector<Interaction> want;
                pick_ui(tree, st.computed, {p, just, held}, want);
                frame(p, just, held);
                for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
                    // Nodes without an Interaction have no component for state() to read.
                    if (!tree.nodes[i].has_interaction) continue;
                    EXPECT_EQ(state(st.entities[i]), want[i]) << "step " << step << " node " << i;
                }
                ++step;
            }
        }
    }
}

// Each frame's layout work against what the frame changed: nothing changed means no layout
// pass and no glyph rasterized; an edit lays out again only what it touches; adding, removing
// or re-parenting nodes and a new viewport lay out everything. The kept layout always equals a
// fresh one of the same tree.
TEST_F(UiApp, LayoutPassesFollowWhatChanged) {
    World& w = app.world();
    Node window_style = at(40, 40, 300, 200);
    window_style.flex_direction = FlexDirection::Column;
    const Entity window = w.spawn(window_style, BackgroundColor{Color::white()});
    const Entity title = w.spawn(Node{}, Text{"Inventory"}, TextFont{18.0f});
    const Entity other = w.spawn(at(400, 40, 200, 100));
    w.set_parent(title, window);
    Node label_style;
    label_style.position_type = PositionType::Absolute;
    const Entity label = w.spawn(label_style, Text{"Goblin"}, TextFont{14.0f});
    // Gets the first full layout out of the way, so that the steps count just their own work.
    frame(std::nullopt);
    const UiState& st = w.resource<UiState>();
    FontSystem& fonts = *w.resource_mut<UiFonts>().fonts;

    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint64_t passes;      // layout passes the frame runs
        std::uint64_t full_passes; // of which lay out everything
    };
    // The steps build on each other: the label is moved under a node that an earlier step hid, and
    // that node is despawned later.
    const Step steps[] = {
        {"nothing", [] {}, 0, 0},
        {"the same text written again", [&] { w.get_mut<Text>(label)->text = "Goblin"; }, 0, 0},
        {"a colour", [&] { w.get_mut<BackgroundColor>(window)->color = Color::none(); }, 0, 0},
        {"a label moves", [&] { w.get_mut<Node>(label)->left = Val::px(120); }, 1, 0},
        {"a text changes", [&] { w.get_mut<Text>(title)->text = "Bag"; }, 1, 0},
        {"a node hides", [&] { w.get_mut<Node>(other)->display = Display::None; }, 1, 0},
        {"a node is re-parented", [&] { w.set_parent(label, other); }, 1, 1},
        {"a component is added", [&] { w.insert(label, TextColor{Color::white()}); }, 1, 1},
        {"a node is despawned", [&] { w.despawn(other); }, 1, 1},
        {"the viewport changes",
         [&] {
             w.insert_resource(UiViewport{{1024.0f, 768.0f}, 1.0f});
         },
         1, 1},
        {"nothing again", [] {}, 0, 0},
    };
    for (const Step& step : steps) {
        // The counters are running totals, so each step compares against values read just before
        // its change.
        const std::uint64_t passes = st.layout_passes, full = st.full_passes;
        const std::uint64_t glyphs = fonts.glyphs_rasterized();
        (void)fonts.atlas().take_dirty();
        step.change();
        frame(std::nullopt);
        EXPECT_EQ(st.layout_passes - passes, step.passes) << step.what;
        EXPECT_EQ(st.full_passes - full, step.full_passes) << step.what;
        // The atlas's dirty mark was cleared before the change, so a mark found here would come
        // from this frame.
        if (step.passes == 0) {
            EXPECT_EQ(fonts.glyphs_rasterized(), glyphs) << step.what;
            EXPECT_FALSE(fonts.atlas().dirty()) << step.what;
        }
        UiComputed fresh;
        // Comes after the glyph checks because it works with the same font system and could
        // disturb them. The size is read again since one step replaces the viewport; the scale is
        // 1 throughout.
        compute_ui(st.tree, fonts, w.resource<UiViewport>().logical_size, 1.0f, fresh);
        EXPECT_EQ(st.computed.rects, fresh.rects) << step.what;
        EXPECT_EQ(st.computed.draw_order, fresh.draw_order) << step.what;
        for (std::size_t i = 0; i < st.entities.size(); ++i)
            EXPECT_EQ(w.get<ComputedNode>(st.entities[i])->rect, fresh.rects[i]) << step.what;
    }
}

} // namespace
} // namespace engine::ui

namespace engine::ui {
namespace {

// The same sequences driven through the headless window backend (physical cursor, scale 2).
TEST(UiHeadless, HoverPressHoldReleaseAndDragOff) {
    App app;
    app.add_plugins(WindowPlugin{}, InputPlugin{}, UiPlugin{});
    app.set_time_step(1.0 / 60.0);
    // 800x600 physical pixels at scale 2 make 400x300 logical units, so the button at 10, 10
    // covers physical x 20 to 220 and y 20 to 100.
    HeadlessApp h(app, 800, 600, 2.0f);
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = Val::px(10);
    n.top = Val::px(10);
    n.width = Val::px(100);
    n.height = Val::px(40);
    const Entity button = app.world().spawn(n, Button{}, Interaction::None);
    h.step();
    EXPECT_EQ(app.world().resource<UiViewport>().logical_size, glm::vec2(400, 300));
    EXPECT_EQ(app.world().get<ComputedNode>(button)->rect, (Rect{10, 10, 100, 40}));

    auto state = [&] { return *app.world().get<Interaction>(button); };
    h.input().move_cursor({40, 40}); // logical (20, 20)
    h.step();
    EXPECT_EQ(state(), Interaction::Hovered);
    h.input().press_mouse(MouseButton::Left);
    h.step();
    EXPECT_EQ(state(), Interaction::Pressed);
    h.step(3);
    EXPECT_EQ(state(), Interaction::Pressed);
    // Logical (300, 250), well outside the button.
    h.input().move_cursor({600, 500}); // dragged off while held
    h.step();
    EXPECT_EQ(state(), Interaction::Pressed);
    h.input().release_mouse(MouseButton::Left);
    h.step();
    EXPECT_EQ(state(), Interaction::None);
    h.input().move_cursor({40, 40});
    // Press and release both arrive before one step, and the click still shows as Pressed for that
    // frame, then as Hovered in the next.
    h.input().click(MouseButton::Left);
    h.step();
    EXPECT_EQ(state(), Interaction::Pressed);
    h.step();
    EXPECT_EQ(state(), Interaction::Hovered);
    h.input().leave_window();
    h.step();
    EXPECT_EQ(state(), Interaction::None);
}

} // namespace
} // namespace engine::ui
