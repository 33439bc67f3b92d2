/*
 * Turns a tree of UI nodes into rectangles, a back-to-front draw order and laid-out texts, then
 * builds the draw list and resolves pointer interaction from them. UiLayout keeps state between
 * frames: full() sets it up, the change calls note edited nodes, and update() redoes just the
 * affected top-level nodes. compute_ui() does the whole work once and keeps nothing. Node ids are
 * indices into tree.nodes and the per-node arrays, so they must stay the same from full() to
 * update().
 */
#include "engine/ui/ui_tree.hpp"

#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

// All four sides resolve against the width, top and bottom too: 10% at width 200 gives 20 all
// round.
std::array<float, 4> border_px(const Style& s, float width) {
    return {s.border.left.resolve_or_zero(width), s.border.top.resolve_or_zero(width),
            s.border.right.resolve_or_zero(width), s.border.bottom.resolve_or_zero(width)};
}

// Content-box origin and width of a laid-out node.
Rect content_box(const Style& s, const Rect& r) {
    // A box 100 wide at x 10, with border 2 and padding 5 all round, has its content at x 17, 86
    // wide. Insets larger than the box give size 0, not a negative one.
    const auto b = border_px(s, r.w);
    const float pl = s.padding.left.resolve_or_zero(r.w), pr = s.padding.right.resolve_or_zero(r.w);
    const float pt = s.padding.top.resolve_or_zero(r.w), pb = s.padding.bottom.resolve_or_zero(r.w);
    return {r.x + b[0] + pl, r.y + b[1] + pt, std::max(0.0f, r.w - b[0] - b[2] - pl - pr),
            std::max(0.0f, r.h - b[1] - b[3] - pt - pb)};
}

struct Layer {
    int z = 0;
    std::uint32_t seq = 0;
    std::uint32_t node = 0;
};

// Records the roots and any nested node with a global_z, in tree order. Display none ends the
// walk, so even a descendant with its own global_z gets no layer.
void collect_layers(const UiTree& t, std::uint32_t n, std::uint32_t& seq,
                    std::vector<Layer>& layers, bool is_root) {
    const UiNodeDesc& d = t.nodes[n];
    if (d.style.display == Display::None) return;
    if (is_root || d.global_z) layers.push_back({d.global_z.value_or(0), seq++, n});
    for (std::uint32_t c : d.children)
        collect_layers(t, c, seq, layers, false);
}

// Appends parents before children and stops at a nested global_z node, which has a layer of its
// own. top exempts the node the layer starts from, or it would skip itself.
void layer_order(const UiTree& t, std::uint32_t n, bool top, std::vector<std::uint32_t>& out) {
    const UiNodeDesc& d = t.nodes[n];
    if (d.style.display == Display::None || (!top && d.global_z)) return;
    out.push_back(n);
    for (std::uint32_t c : d.children)
        layer_order(t, c, false, out);
}

} // namespace

void compute_ui(const UiTree& tree, FontSystem& fonts, glm::vec2 viewport, float scale,
                UiComputed& out, TextLayoutCache* cache) {
    UiLayout layout;
    layout.full(tree, fonts, viewport, scale, out, cache);
}

namespace {

bool same_layout(const TextLayout& a, const TextLayout& b) {
    if (a.size != b.size || a.glyphs.size() != b.glyphs.size()) return false;
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const GlyphRegion& ra = a.glyphs[i].region;
        const GlyphRegion& rb = b.glyphs[i].region;
        if (a.glyphs[i].pos != b.glyphs[i].pos || ra.x != rb.x || ra.y != rb.y || ra.w != rb.w ||
            ra.h != rb.h)
            return false;
    }
    return true;
}

// Lower z is painted further back, and seq keeps tree order among equals. For root A, then root B
// at z 1 with a child C at z -1, the result is C, A, B.
void draw_order(const UiTree& tree, std::vector<std::uint32_t>& out) {
    std::vector<Layer> layers;
    std::uint32_t seq = 0;
    for (std::uint32_t r : tree.roots)
        collect_layers(tree, r, seq, layers, true);
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        return a.z != b.z ? a.z < b.z : a.seq < b.seq;
    });
    out.clear();
    for (const Layer& l : layers)
        layer_order(tree, l.node, true, out);
}

// No text shows more than a window's worth of itself, so none is laid out further: every layout
// here has the viewport as its extent.
TextLayout lay_out(FontSystem& fonts, TextLayoutCache* cache, const UiText& t, float scale,
                   std::optional<float> max_width, glm::vec2 extent) {
    if (cache) return cache->get(fonts, t.text, t.font, t.size, scale, max_width, extent);
    return layout_text(fonts, t.text, t.font, t.size, scale, max_width, extent);
}

} // namespace

// The tree is borrowed for one pass: the measure callbacks read through tree_, and full() and
// update() clear it when they end.
void UiLayout::begin(const UiTree& tree, FontSystem& fonts, TextLayoutCache* cache) {
    tree_ = &tree;
    fonts_ = &fonts;
    cache_ = cache;
}

// The memo's two layouts are done once per text. After that, a text 120 wide that fits answers a
// limit of 200 at once, while a limit of 80 needs a real layout.
glm::vec2 UiLayout::measure(std::uint32_t n, std::optional<float> max_width) {
    const UiText& t = *tree_->nodes[n].text;
    Memo& m = memos_[n];
    if (!m.valid) {
        // The natural size, and whether the text keeps it at that width: then it keeps it at
        // every larger width too (a wider line never wraps where a narrower one did not).
        const TextLayout natural = lay_out(*fonts_, cache_, t, scale_, std::nullopt, viewport_);
        m.natural = natural.size;
        m.fits =
            same_layout(natural, lay_out(*fonts_, cache_, t, scale_, natural.size.x, viewport_));
        m.valid = true;
    }
    if (!max_width || (m.fits && *max_width >= m.natural.x)) return m.natural;
    if (cache_)
        return cache_->get(*fonts_, t.text, t.font, t.size, scale_, max_width, viewport_).size;
    return layout_text(*fonts_, t.text, t.font, t.size, scale_, max_width, viewport_).size;
}

// Must run before update(), and again when nodes, child lists, viewport or scale change, since
// update() refreshes styles alone. Rectangles are computed before the texts, which wrap to their
// content widths.
void UiLayout::full(const UiTree& tree, FontSystem& fonts, glm::vec2 viewport, float scale,
                    UiComputed& out, TextLayoutCache* cache) {
    begin(tree, fonts, cache);
    viewport_ = viewport;
    scale_ = scale > 0.0f ? scale : 1.0f;
    const std::size_t n = tree.nodes.size();
    layout_.nodes.resize(n);
    layout_.roots = tree.roots;
    memos_.assign(n, Memo{});
    for (std::size_t i = 0; i < n; ++i) {
        const UiNodeDesc& d = tree.nodes[i];
        LayoutNode& ln = layout_.nodes[i];
        ln.style = d.style;
        ln.children = d.children;
        // Clears a callback left from an earlier run, as the node may have gained children or lost
        // its text. The new callbacks capture this, so they are tied to the object's address.
        ln.measure = nullptr;
        if (!d.children.empty()) continue;
        const auto id = static_cast<std::uint32_t>(i);
        if (d.text) {
            ln.measure = [this, id](std::optional<float> w, std::optional<float>,
                                    std::optional<float> avail) {
                return measure(id, w ? w : avail);
            };
        } else if (d.image) {
            ln.measure = [this, id](std::optional<float> w, std::optional<float> h,
                                    std::optional<float>) {
                // An image of 200 by 100 with its width fixed at 50 becomes 50 by 25. With both
                // sides given, or neither, the natural size is returned.
                const glm::vec2 natural = tree_->nodes[id].image_size;
                // Keeps the aspect ratio when one side is fixed.
                if (w && !h && natural.x > 0) return glm::vec2{*w, *w * natural.y / natural.x};
                if (h && !w && natural.y > 0) return glm::vec2{*h * natural.x / natural.y, *h};
                return natural;
            };
        }
    }
    root_of_.assign(n, 0);
    std::vector<std::uint32_t> stack;
    for (std::uint32_t r : tree.roots) {
        stack.assign(1, r);
        while (!stack.empty()) {
            const std::uint32_t k = stack.back();
            stack.pop_back();
            root_of_[k] = r;
            stack.insert(stack.end(), tree.nodes[k].children.begin(), tree.nodes[k].children.end());
        }
    }
    root_dirty_.assign(n, 0);
    moved_.assign(n, 0);
    placed_.clear();
    text_leaf_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        text_leaf_[i] = tree.nodes[i].text && tree.nodes[i].children.empty();
    frames_.assign(n, std::nullopt);
    dirty_roots_.clear();
    edited_.clear();
    order_dirty_ = false;
    text_dirty_.assign(n, 0);

    out.rects.assign(n, Rect{});
    compute_layout_roots(layout_, viewport, tree.roots, out.rects, scratch_);
    draw_order(tree, out.draw_order);
    out.texts.assign(n, TextLayout{});
    // NaN marks a node with no text laid out. It is unequal to any width, so lay_out_texts() does
    // the layout once there is text to show.
    text_width_.assign(n, std::numeric_limits<float>::quiet_NaN());
    for (std::uint32_t k : out.draw_order) {
        const UiNodeDesc& d = tree.nodes[k];
        if (!d.text || d.text->text.empty()) continue;
        const Rect cb = content_box(d.style, out.rects[k]);
        out.texts[k] = lay_out(fonts, cache, *d.text, scale_, cb.w, viewport_);
        text_width_[k] = cb.w;
    }
    if (cache) cache->end_frame();
    tree_ = nullptr;
}

// Puts a node on edited_ once, however often it changes. moved_ is 0 for no edit, 2 when just the
// insets differ and 1 for other edits, which overrides 2. The cached frame came from the old
// style, so it is dropped. Ids beyond the last full() are ignored.
void UiLayout::layout_changed(std::uint32_t n) {
    if (n >= root_of_.size()) return;
    if (moved_[n] == 0) edited_.push_back(n);
    moved_[n] = 1;
    frames_[n].reset();
    dirty(n);
}

// Places a text leaf without a layout pass, or returns false to send the caller down the ordinary
// path. It reuses the memoized natural size, so the text must be unchanged and keep its shape at
// that width. The old style is read from layout_, so this must run before the new one is copied
// there.
bool UiLayout::place_leaf(const UiTree& tree, std::uint32_t n, UiComputed& out) {
    const Memo& m = memos_[n];
    if (text_dirty_[n] || !m.valid || !m.fits || !text_leaf_[n]) return false;
    const Style& now = tree.nodes[n].style;
    if (!frames_[n]) frames_[n] = leaf_frame(now, viewport_);
    if (!frames_[n]) return false;
    const auto rect = moved_leaf_rect(*frames_[n], now, layout_.nodes[n].style, viewport_,
                                      out.rects[n], m.natural);
    if (!rect) return false;
    out.rects[n] = *rect;
    return true;
}

void UiLayout::place_moved(const UiTree& tree, std::uint32_t n, UiComputed& out) {
    // The shortcut of update() for such a leaf, taken now while its data is at hand.
    if (n < root_of_.size() && root_of_[n] == n && moved_[n] == 0 && !root_dirty_[n] &&
        place_leaf(tree, n, out)) {
        // Copied after place_leaf(), which needs the old insets. The rectangle is already final,
        // but placed_ lets the next update() report the node.
        copy_insets(layout_.nodes[n].style, tree.nodes[n].style);
        placed_.push_back(n);
        return;
    }
    moved(n);
}

// Besides the memo, text_dirty_ is needed because new text may get a box of the same width, and
// lay_out_texts() would then keep the old glyphs.
void UiLayout::text_changed(std::uint32_t n) {
    if (n >= root_of_.size()) return;
    memos_[n].valid = false;
    text_dirty_[n] = 1;
    layout_changed(n);
}

// The draw order follows from global_z and display, so a change of either must come through here;
// layout_changed() alone leaves the old list standing.
void UiLayout::order_changed(std::uint32_t n) {
    order_dirty_ = true;
    layout_changed(n);
}

// Runs after the root's rectangles are set and adds its whole subtree to touched_, hidden nodes
// included. Text is laid out again if it was edited or its content width changed; a text that
// merely shifted keeps its glyphs, as build_draw_list() supplies the origin.
void UiLayout::lay_out_texts(const UiTree& tree, std::uint32_t root, UiComputed& out) {
    // (node, visible): a node under display none is neither drawn nor has its text laid out.
    auto& stack = walk_;
    stack.assign(1, {root, true});
    while (!stack.empty()) {
        const auto [k, parent_visible] = stack.back();
        stack.pop_back();
        touched_.push_back(k);
        const UiNodeDesc& d = tree.nodes[k];
        const bool visible = parent_visible && d.style.display != Display::None;
        for (std::uint32_t c : d.children)
            stack.emplace_back(c, visible);
        if (!visible || !d.text || d.text->text.empty()) {
            if (!std::isnan(text_width_[k])) {
                out.texts[k] = TextLayout{};
                text_width_[k] = std::numeric_limits<float>::quiet_NaN();
            }
            text_dirty_[k] = 0;
            continue;
        }
        const Rect cb = content_box(d.style, out.rects[k]);
        if (text_dirty_[k] || cb.w != text_width_[k]) {
            out.texts[k] = lay_out(*fonts_, cache_, *d.text, scale_, cb.w, viewport_);
            text_width_[k] = cb.w;
        }
        text_dirty_[k] = 0;
    }
}

// Returns the nodes placed or laid out again, in a buffer that the next call overwrites. With
// nothing pending it is empty and out stays as it was.
const std::vector<std::uint32_t>& UiLayout::update(const UiTree& tree, FontSystem& fonts,
                                                   UiComputed& out, TextLayoutCache* cache) {
    touched_.clear();
    if (!pending()) return touched_;
    // touched_ is empty here, so the swap both reports the leaves of place_moved() and clears
    // placed_.
    touched_.swap(placed_);
    begin(tree, fonts, cache);
    if (order_dirty_) draw_order(tree, out.draw_order);
    order_dirty_ = false;
    // A top-level text leaf that only moved (a label) keeps its size: it is just placed again.
    // Its old style is still in the layout tree here.
    relaid_.clear();
    for (std::uint32_t r : dirty_roots_) {
        root_dirty_[r] = 0;
        if (moved_[r] == 2 && place_leaf(tree, r, out)) {
            touched_.push_back(r);
            continue;
        }
        relaid_.push_back(r);
    }
    // Runs after the shortcut above, which needs the old styles, and before the layout below,
    // which needs the new ones. Clearing moved_ lets a later edit list the node again.
    for (std::uint32_t k : edited_) {
        Style& kept = layout_.nodes[k].style;
        const Style& now = tree.nodes[k].style;
        if (moved_[k] == 2)
            copy_insets(kept, now); // only the insets differ
        else
            kept = now;
        moved_[k] = 0;
    }
    edited_.clear();
    compute_layout_roots(layout_, viewport_, relaid_, out.rects, scratch_);
    for (std::uint32_t r : relaid_)
        lay_out_texts(tree, r, out);
    dirty_roots_.clear();
    if (cache) cache->end_frame();
    tree_ = nullptr;
    return touched_;
}

// Appends to the list without clearing it, back to front, so that later nodes cover earlier ones.
void build_draw_list(const UiTree& tree, const UiComputed& c, UiDrawList& list) {
    for (std::uint32_t n : c.draw_order) {
        const UiNodeDesc& d = tree.nodes[n];
        const Rect& r = c.rects[n];
        NodeVisual v;
        v.rect = r;
        v.background = d.background;
        v.border = border_px(d.style, r.w);
        v.border_colors = d.border_colors;
        v.radius = d.radius;
        v.image = d.image;
        v.image_tint = d.image_tint;
        if (d.text) {
            v.text = &c.texts[n];
            v.text_origin = content_box(d.style, r).min();
            v.text_color = d.text->color;
            v.text_shadow = d.text->shadow;
        }
        append_node(list, v);
    }
}

void pick_ui(const UiTree& tree, const UiComputed& c, const PointerInput& pointer,
             std::vector<Interaction>& next) {
    const std::size_t count = c.draw_order.size();
    // Targets run topmost first, the reverse of the draw order: {4, 7, 2} gives targets 2, 7, 4
    // and position[4] is 2. Nodes that are not drawn keep -1 and end with Interaction::None.
    std::vector<int> position(tree.nodes.size(), -1); // node -> index in the top-down list
    for (std::size_t i = 0; i < count; ++i)
        position[c.draw_order[count - 1 - i]] = static_cast<int>(i);
    std::vector<int> parent(tree.nodes.size(), -1);
    for (std::size_t n = 0; n < tree.nodes.size(); ++n)
        for (std::uint32_t ch : tree.nodes[n].children)
            parent[ch] = static_cast<int>(n);

    std::vector<PickTarget> targets(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t n = c.draw_order[count - 1 - i];
        const UiNodeDesc& d = tree.nodes[n];
        // The parent is passed as an index into targets, not as a node id, with -1 for a root.
        targets[i] = {c.rects[n], d.pick, d.has_interaction, d.interaction,
                      parent[n] >= 0 ? position[static_cast<std::size_t>(parent[n])] : -1};
    }
    std::vector<Interaction> states;
    update_interactions(targets, pointer, states);
    next.assign(tree.nodes.size(), Interaction::None);
    for (std::size_t i = 0; i < count; ++i)
        next[c.draw_order[count - 1 - i]] = states[i];
}

} // namespace engine::ui
