#include "engine/ui/ui_tree.hpp"

#include "engine/ui/layout.hpp"

#include <algorithm>

namespace engine::ui {

namespace {

std::array<float, 4> border_px(const Style& s, float width) {
    return {s.border.left.resolve_or_zero(width), s.border.top.resolve_or_zero(width),
            s.border.right.resolve_or_zero(width), s.border.bottom.resolve_or_zero(width)};
}

// Content-box origin and width of a laid-out node.
Rect content_box(const Style& s, const Rect& r) {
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

void collect_layers(const UiTree& t, std::uint32_t n, std::uint32_t& seq,
                    std::vector<Layer>& layers, bool is_root) {
    const UiNodeDesc& d = t.nodes[n];
    if (d.style.display == Display::None) return;
    if (is_root || d.global_z) layers.push_back({d.global_z.value_or(0), seq++, n});
    for (std::uint32_t c : d.children)
        collect_layers(t, c, seq, layers, false);
}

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
    // No text shows more than a window's worth of itself, so none is laid out further.
    const glm::vec2 extent = viewport;
    auto text_layout = [&](const UiText& t, std::optional<float> max_width) -> TextLayout {
        if (cache) return cache->get(fonts, t.text, t.font, t.size, scale, max_width, extent);
        return layout_text(fonts, t.text, t.font, t.size, scale, max_width, extent);
    };

    LayoutTree lt;
    lt.nodes.resize(tree.nodes.size());
    lt.roots = tree.roots;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const UiNodeDesc& d = tree.nodes[i];
        LayoutNode& ln = lt.nodes[i];
        ln.style = d.style;
        ln.children = d.children;
        if (!d.children.empty()) continue;
        if (d.text) {
            const UiText* text = &*d.text;
            ln.measure = [&fonts, cache, text, scale, extent](std::optional<float> w,
                                                              std::optional<float>,
                                                              std::optional<float> avail) {
                const std::optional<float> max_width = w ? w : avail;
                if (cache)
                    return cache
                        ->get(fonts, text->text, text->font, text->size, scale, max_width, extent)
                        .size;
                return layout_text(fonts, text->text, text->font, text->size, scale, max_width,
                                   extent)
                    .size;
            };
        } else if (d.image) {
            const glm::vec2 natural = d.image_size;
            ln.measure = [natural](std::optional<float> w, std::optional<float> h,
                                   std::optional<float>) {
                // Keeps the aspect ratio when one side is fixed.
                if (w && !h && natural.x > 0) return glm::vec2{*w, *w * natural.y / natural.x};
                if (h && !w && natural.y > 0) return glm::vec2{*h * natural.x / natural.y, *h};
                return natural;
            };
        }
    }
    compute_layout(lt, viewport, out.rects);

    out.texts.assign(tree.nodes.size(), TextLayout{});
    std::vector<Layer> layers;
    std::uint32_t seq = 0;
    for (std::uint32_t r : tree.roots)
        collect_layers(tree, r, seq, layers, true);
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        return a.z != b.z ? a.z < b.z : a.seq < b.seq;
    });
    out.draw_order.clear();
    for (const Layer& l : layers)
        layer_order(tree, l.node, true, out.draw_order);

    for (std::uint32_t n : out.draw_order) {
        const UiNodeDesc& d = tree.nodes[n];
        if (!d.text || d.text->text.empty()) continue;
        const Rect cb = content_box(d.style, out.rects[n]);
        out.texts[n] = text_layout(*d.text, cb.w);
    }
    if (cache) cache->end_frame();
}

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
