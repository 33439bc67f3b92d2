/*
 * Lays out a tree of styled nodes by flexbox rules and writes one rectangle per node. Each root is
 * treated as an absolute node in the viewport; from there layout, compute and flex call one
 * another down the tree, first measuring children and then placing them with perform set.
 * Rectangles stay relative to the parent until to_absolute adds up the origins. Measurements are
 * cached per node for one pass, and scratch vectors are pooled by nesting depth. For a lone leaf
 * that has merely moved, moved_leaf_rect repeats the arithmetic without a pass.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

namespace engine::ui {
namespace {

using Opt = std::optional<float>;

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Optional lengths packed as floats (NaN = none) so cache keys compare cheaply.
float pack(Opt v) {
    return v ? *v : kNone;
}
// NaN is unequal to itself, so two absent lengths need their own test to count as a match.
bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// One answered question: the six packed inputs of layout and the size they gave.
struct CacheEntry {
    std::array<float, 6> key{};
    glm::vec2 size{};
};

// A few measurements per node: a flex pass asks each child a handful of distinct questions.
// Valid only in the pass that filled it.
struct NodeCache {
    // Used as a ring: count entries hold answers and next is the slot to write. Once all eight are
    // taken, the oldest is overwritten.
    std::array<CacheEntry, 8> entries{};
    unsigned char count = 0;
    unsigned char next = 0;
    // Pass that filled the entries. A stamp other than the running pass makes them count as empty,
    // which saves clearing each cache between passes.
    std::uint32_t pass = 0;
};

struct Edges {
    float l = 0, r = 0, t = 0, b = 0;
};

// One reference serves all four sides, so top and bottom percentages follow the width too when the
// caller passes a width.
Edges resolve_edges(const UiRect& e, Opt reference) {
    return {e.left.resolve_or_zero(reference), e.right.resolve_or_zero(reference),
            e.top.resolve_or_zero(reference), e.bottom.resolve_or_zero(reference)};
}

// The minimum is applied last and so wins over a smaller maximum: 50 with a minimum of 80 and a
// maximum of 60 gives 80.
float clamp_len(float v, Opt lo, Opt hi) {
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
}

// What is left of a length once d is taken off, held at zero or more. An unknown length stays
// unknown.
Opt sub(Opt v, float d) {
    if (!v) return std::nullopt;
    return std::max(0.0f, *v - d);
}

bool is_row(FlexDirection d) {
    return d == FlexDirection::Row || d == FlexDirection::RowReverse;
}
bool is_reverse(FlexDirection d) {
    return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

AlignItems effective_align(const Style& parent, const Style& child) {
    switch (child.align_self) {
    case AlignSelf::Auto:
        return parent.align_items;
    case AlignSelf::Stretch:
        return AlignItems::Stretch;
    case AlignSelf::Start:
        return AlignItems::Start;
    case AlignSelf::End:
        return AlignItems::End;
    case AlignSelf::Center:
        return AlignItems::Center;
    }
    return parent.align_items;
}

// One child in the flow while its container is being worked out. Main is the axis items run along
// and cross is the other, so the same steps serve rows and columns.
struct Item {
    std::uint32_t id = 0;
    float m_main_start = 0, m_main_end = 0, m_cross_start = 0, m_cross_end = 0;
    // Size before flexing; free space is added to it or taken from it.
    float basis = 0;
    // The basis held within its limits. Line breaking and the choice between growing and shrinking
    // go by this one.
    float hyp = 0;
    Opt min_main, max_main, min_cross, max_cross;
    Opt style_cross;
    float target = 0;
    // Result of the last sharing round before limits were applied. Comparing it with target shows
    // which way the item was held back.
    float unclamped = 0;
    // Set once target is final; later sharing rounds take it as given.
    bool frozen = false;
    bool lazy_min = false; // min_main is the min-content width, measured on demand
    // Cross-axis inputs of the first measurement, kept so that the later min-content one asks
    // under the same conditions.
    Opt min_cross_fix, min_avail_cross;
    float cross = 0;
    float main_pos = 0;
    float cross_pos = 0;
    AlignItems align = AlignItems::Stretch;
    float outer_target() const { return target + m_main_start + m_main_end; }
    float outer_cross() const { return cross + m_cross_start + m_cross_end; }
};

// A run of items from begin up to but not including end, with its place on the cross axis.
struct Line {
    std::size_t begin = 0, end = 0;
    float cross = 0;
    float cross_pos = 0;
};

} // namespace

// Scratch reused across containers and passes to keep layouts allocation-free once warm.
struct LayoutScratch::Memory {
    std::vector<NodeCache> cache;
    std::deque<std::vector<Item>> item_pool; // deque: growing keeps references stable
    std::deque<std::vector<Line>> line_pool;
    std::uint32_t pass = 0;
};

LayoutScratch::LayoutScratch() : memory_(std::make_unique<Memory>()) {}
// Defined where Memory is a complete type, because unique_ptr needs that to delete it.
LayoutScratch::~LayoutScratch() = default;
LayoutScratch::LayoutScratch(LayoutScratch&&) noexcept = default;
LayoutScratch& LayoutScratch::operator=(LayoutScratch&&) noexcept = default;

namespace {

// State of one pass over the caller's tree and buffers. depth picks the item and line vectors, so
// a nested container does not overwrite those its ancestors are still using.
struct Engine {
    const LayoutTree& tree;
    std::vector<Rect>& out;
    std::vector<NodeCache>& cache;
    std::deque<std::vector<Item>>& item_pool;
    std::deque<std::vector<Line>>& line_pool;
    std::uint32_t pass = 0;
    std::size_t depth = 0;

    // Border-box size of node n. imposed_* fix its size; ref_* are its percentage references (the
    // parent's content box); avail_* bound automatic sizes (wrapping). With perform, the node's
    // own size and its descendants' rects (relative to their parents) are written.
    glm::vec2 layout(std::uint32_t n, Opt imposed_w, Opt imposed_h, Opt ref_w, Opt ref_h,
                     Opt avail_w_in, Opt avail_h_in, bool perform) {
        // A fixed size makes the available space on that axis irrelevant.
        const Opt avail_w = imposed_w ? Opt{} : avail_w_in;
        const Opt avail_h = imposed_h ? Opt{} : avail_h_in;
        // Only measuring is answered from the cache. A perform call has rectangles to write below
        // it, so it is computed each time.
        if (!perform) {
            const std::array<float, 6> key{pack(imposed_w), pack(imposed_h), pack(ref_w),
                                           pack(ref_h),     pack(avail_w),   pack(avail_h)};
            NodeCache& c = cache[n];
            if (c.pass != pass) {
                c.pass = pass;
                c.count = 0;
                c.next = 0;
            }
            for (unsigned i = 0; i < c.count; ++i) {
                const auto& e = c.entries[i];
                bool hit = true;
                for (std::size_t k = 0; k < key.size() && hit; ++k)
                    hit = same(e.key[k], key[k]);
                if (hit) return e.size;
            }
            // The recursion reaches only descendants, which have cache slots of their own, and the
            // cache is sized before the pass begins, so c still refers to this node's slot
            // afterwards.
            const glm::vec2 size =
                compute(n, imposed_w, imposed_h, ref_w, ref_h, avail_w, avail_h, false);
            c.entries[c.next] = {key, size};
            c.next = static_cast<unsigned char>((c.next + 1) % c.entries.size());
            c.count =
                static_cast<unsigned char>(std::min<std::size_t>(c.count + 1u, c.entries.size()));
            return size;
        }
        const glm::vec2 size =
            compute(n, imposed_w, imposed_h, ref_w, ref_h, avail_w, avail_h, true);
        // Only the size is written here. The position belongs to whoever placed the node: flex or
        // place_absolute.
        out[n].w = size.x;
        out[n].h = size.y;
        return size;
    }

    // Settles what the style and the imposed sizes fix, answers for leaves itself and hands
    // containers to flex. An imposed size skips the node's own minimum and maximum, so the caller
    // has to apply those before imposing it.
    glm::vec2 compute(std::uint32_t n, Opt imposed_w, Opt imposed_h, Opt ref_w, Opt ref_h,
                      Opt avail_w, Opt avail_h, bool perform) {
        const LayoutNode& node = tree.nodes[n];
        const Style& s = node.style;
        const Opt min_w = s.min_width.resolve(ref_w), max_w = s.max_width.resolve(ref_w);
        const Opt min_h = s.min_height.resolve(ref_h), max_h = s.max_height.resolve(ref_h);
        Opt w = imposed_w ? imposed_w : s.width.resolve(ref_w);
        Opt h = imposed_h ? imposed_h : s.height.resolve(ref_h);
        if (w && !imposed_w) w = clamp_len(*w, min_w, max_w);
        if (h && !imposed_h) h = clamp_len(*h, min_h, max_h);
        // An auto-sized node may still be bounded by its max size when wrapping.
        if (!w && max_w) avail_w = avail_w ? std::min(*avail_w, *max_w) : *max_w;

        const Edges pad = resolve_edges(s.padding, ref_w);
        const Edges bor = resolve_edges(s.border, ref_w);
        const float pb_w = pad.l + pad.r + bor.l + bor.r;
        const float pb_h = pad.t + pad.b + bor.t + bor.b;
        // Padding and border always fit: a width of 10 with 12 of padding becomes 12 and leaves a
        // content box of 0.
        if (w) w = std::max(*w, pb_w);
        if (h) h = std::max(*h, pb_h);

        if (node.children.empty()) {
            if (w && h) return {*w, *h};
            glm::vec2 content{0.0f, 0.0f};
            if (node.measure) {
                // The measure function works on the content box, so padding and border come off
                // both the fixed and the available width.
                const Opt inner_avail = w ? sub(w, pb_w) : sub(avail_w, pb_w);
                content = node.measure(sub(w, pb_w), sub(h, pb_h), inner_avail);
            }
            // Limits apply to the border box, hence padding and border are added before clamping.
            // A fixed size was clamped above.
            const float rw = w ? *w : clamp_len(content.x + pb_w, min_w, max_w);
            const float rh = h ? *h : clamp_len(content.y + pb_h, min_h, max_h);
            return {rw, rh};
        }

        return flex(n, w, h, min_w, max_w, min_h, max_h, pad, bor, avail_w, avail_h, perform);
    }

    // Works in a fixed order: base sizes, line breaking, main size, flexing, cross sizes,
    // container cross size. Each step needs the one before it. A measuring call stops there, while
    // perform goes on to place the items and lay out their subtrees. Both returns have to undo the
    // ++depth made below.
    glm::vec2 flex(std::uint32_t n, Opt w, Opt h, Opt min_w, Opt max_w, Opt min_h, Opt max_h,
                   const Edges& pad, const Edges& bor, Opt avail_w, Opt avail_h, bool perform) {
        const LayoutNode& node = tree.nodes[n];
        const Style& s = node.style;
        const bool row = is_row(s.flex_direction);
        const float pb_w = pad.l + pad.r + bor.l + bor.r;
        const float pb_h = pad.t + pad.b + bor.t + bor.b;

        const Opt inner_w = sub(w, pb_w);
        const Opt inner_h = sub(h, pb_h);
        // Room that children may be measured in: the content size if it is fixed, otherwise what
        // the parent offers less padding and border.
        const Opt ai_w = inner_w ? inner_w : sub(avail_w, pb_w);
        const Opt ai_h = inner_h ? inner_h : sub(avail_h, pb_h);

        // Empty when the container takes its main size from its items. Percentages along that axis
        // then have nothing to refer to during measuring.
        const Opt main_inner = row ? inner_w : inner_h;
        const Opt cross_inner = row ? inner_h : inner_w;
        const Opt main_avail = row ? ai_w : ai_h;

        const float col_gap = s.column_gap.resolve_or_zero(inner_w);
        const float row_gap_v = s.row_gap.resolve_or_zero(inner_h);
        const float main_gap = row ? col_gap : row_gap_v;
        const float cross_gap = row ? row_gap_v : col_gap;

        // The first visit to a depth adds a pair of vectors; later containers at that depth clear
        // and reuse them, capacity included.
        if (item_pool.size() <= depth) {
            item_pool.resize(depth + 1);
            line_pool.resize(depth + 1);
        }
        std::vector<Item>& items = item_pool[depth];
        std::vector<Line>& lines = line_pool[depth];
        items.clear();
        lines.clear();
        // Nested layout calls must use the next level from here on, since items and lines stay in
        // use across them.
        ++depth;

        // Flex base sizes.
        for (std::uint32_t c : node.children) {
            const Style& cs = tree.nodes[c].style;
            // These children take no gap, no place on a line and no share of the free space.
            if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
            Item it;
            it.id = c;
            const Edges m = resolve_edges(cs.margin, inner_w);
            it.m_main_start = row ? m.l : m.t;
            it.m_main_end = row ? m.r : m.b;
            it.m_cross_start = row ? m.t : m.l;
            it.m_cross_end = row ? m.b : m.r;
            it.min_main = (row ? cs.min_width : cs.min_height).resolve(main_inner);
            it.max_main = (row ? cs.max_width : cs.max_height).resolve(main_inner);
            it.min_cross = (row ? cs.min_height : cs.min_width).resolve(cross_inner);
            it.max_cross = (row ? cs.max_height : cs.max_width).resolve(cross_inner);
            it.style_cross = (row ? cs.height : cs.width).resolve(cross_inner);
            if (it.style_cross)
                it.style_cross = clamp_len(*it.style_cross, it.min_cross, it.max_cross);
            it.align = effective_align(s, cs);

            // The basis comes from flex_basis if set, then from the style's main size, and only
            // then from measuring the content.
            Opt basis = cs.flex_basis.resolve(main_inner);
            if (!basis) basis = (row ? cs.width : cs.height).resolve(main_inner);
            if (!basis) {
                // Content size; a stretched item in a definite cross size measures at that size so
                // that wrapped text gets its true height.
                Opt cross_fix = it.style_cross;
                // Wrapping containers are left out: an item there stretches to its line, whose
                // cross size is not known until the lines are formed.
                if (!cross_fix && it.align == AlignItems::Stretch && cross_inner &&
                    s.flex_wrap == FlexWrap::NoWrap)
                    cross_fix =
                        clamp_len(std::max(0.0f, *cross_inner - it.m_cross_start - it.m_cross_end),
                                  it.min_cross, it.max_cross);
                const Opt item_avail_main = sub(main_avail, it.m_main_start + it.m_main_end);
                const Opt item_avail_cross =
                    sub(row ? ai_h : ai_w, it.m_cross_start + it.m_cross_end);
                const glm::vec2 sz = row ? layout(c, std::nullopt, cross_fix, inner_w, inner_h,
                                                  item_avail_main, item_avail_cross, false)
                                         : layout(c, cross_fix, std::nullopt, inner_w, inner_h,
                                                  item_avail_cross, item_avail_main, false);
                basis = row ? sz.x : sz.y;
                // Automatic minimum size of text and other measured leaves: they do not shrink
                // below their content (the longest word across a row, their height down a column).
                const LayoutNode& cn = tree.nodes[c];
                // Only an automatic minimum brings this floor in. A minimum set in the style, even
                // zero, lets the item shrink below its content.
                const Val min_style = row ? cs.min_width : cs.min_height;
                if (cn.children.empty() && cn.measure && min_style.kind == ValKind::Auto) {
                    if (row) {
                        // Measured only if the line has to shrink.
                        it.lazy_min = true;
                        it.min_cross_fix = cross_fix;
                        it.min_avail_cross = item_avail_cross;
                    } else {
                        // Down a column the measured basis is already the content height, so no
                        // second measurement is needed. A maximum still caps it.
                        it.min_main = it.max_main ? std::min(*basis, *it.max_main) : *basis;
                    }
                }
            }
            it.basis = *basis;
            it.hyp = clamp_len(it.basis, it.min_main, it.max_main);
            items.push_back(it);
        }

        // Lines.
        const bool wrap = s.flex_wrap != FlexWrap::NoWrap;
        // An automatic container wraps at the space it was offered. With neither length known it
        // does not wrap at all.
        const Opt line_limit = main_inner ? main_inner : main_avail;
        {
            Line cur;
            float used = 0.0f;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const float outer = items[i].hyp + items[i].m_main_start + items[i].m_main_end;
                const bool has_items = i > cur.begin;
                // The first item of a line is taken whatever its size, so an oversized one cannot
                // leave an empty line behind. The small tolerance keeps rounding errors from
                // forcing a break. With a limit of 100 and a gap of 10, items of 40 and 50 use
                // exactly 100 and stay together, and a third one opens a new line.
                if (wrap && line_limit && has_items &&
                    used + main_gap + outer > *line_limit + 1e-3f) {
                    cur.end = i;
                    lines.push_back(cur);
                    cur = Line{};
                    cur.begin = i;
                    used = 0.0f;
                }
                used += (i > cur.begin ? main_gap : 0.0f) + outer;
            }
            cur.end = items.size();
            // Pushed even when there are no items, because lines[0] is used below without a check.
            lines.push_back(cur);
        }

        // Container main size.
        float inner_main = 0.0f;
        if (main_inner) {
            inner_main = *main_inner;
        } else {
            // The longest line sets the main size, measured before any item flexes.
            for (const Line& l : lines) {
                float sum = 0.0f;
                for (std::size_t i = l.begin; i < l.end; ++i)
                    sum += items[i].hyp + items[i].m_main_start + items[i].m_main_end +
                           (i > l.begin ? main_gap : 0.0f);
                inner_main = std::max(inner_main, sum);
            }
            // Limits are for the border box, so padding and border go on before clamping and come
            // off after. Content of 50 with 10 around it and a minimum of 80 leaves 70 inside.
            const float outer = row ? clamp_len(inner_main + pb_w, min_w, max_w)
                                    : clamp_len(inner_main + pb_h, min_h, max_h);
            inner_main = std::max(0.0f, outer - (row ? pb_w : pb_h));
        }

        // Flexible lengths.
        for (const Line& l : lines)
            resolve_flexible(items, l, inner_main, main_gap, inner_w, inner_h);

        // Hypothetical cross sizes.
        for (Item& it : items) {
            if (it.style_cross) {
                it.cross = *it.style_cross;
                continue;
            }
            const Opt cross_avail = sub(row ? ai_h : ai_w, it.m_cross_start + it.m_cross_end);
            // The main size is settled by now and is imposed, so text wraps at its final width and
            // reports the height that goes with it.
            const glm::vec2 sz = row ? layout(it.id, it.target, std::nullopt, inner_w, inner_h,
                                              it.target, cross_avail, false)
                                     : layout(it.id, std::nullopt, it.target, inner_w, inner_h,
                                              cross_avail, it.target, false);
            it.cross = clamp_len(row ? sz.y : sz.x, it.min_cross, it.max_cross);
        }
        for (Line& l : lines) {
            l.cross = 0.0f;
            for (std::size_t i = l.begin; i < l.end; ++i)
                l.cross = std::max(l.cross, items[i].outer_cross());
        }

        // Container cross size.
        float inner_cross = 0.0f;
        if (cross_inner) {
            inner_cross = *cross_inner;
        } else {
            for (std::size_t i = 0; i < lines.size(); ++i)
                inner_cross += lines[i].cross + (i > 0 ? cross_gap : 0.0f);
            const float outer = row ? clamp_len(inner_cross + pb_h, min_h, max_h)
                                    : clamp_len(inner_cross + pb_w, min_w, max_w);
            inner_cross = std::max(0.0f, outer - (row ? pb_h : pb_w));
        }
        // The one line of a container that does not wrap fills the whole cross size, so stretching
        // and centring go by the container and not by the largest item.
        if (!wrap) lines[0].cross = inner_cross;

        const float out_w = row ? inner_main + pb_w : inner_cross + pb_w;
        const float out_h = row ? inner_cross + pb_h : inner_main + pb_h;
        if (!perform) {
            --depth;
            return {out_w, out_h};
        }

        // Has to run before the item loop, because AlignContent::Stretch enlarges the lines and
        // stretched items take their size from their line.
        place_lines(lines, s.align_content, inner_cross, cross_gap, wrap);
        if (s.flex_wrap == FlexWrap::WrapReverse)
            for (Line& l : lines)
                l.cross_pos = inner_cross - l.cross_pos - l.cross;

        const bool reverse = is_reverse(s.flex_direction);
        for (const Line& l : lines) {
            place_main(items, l, s.justify_content, inner_main, main_gap);
            for (std::size_t i = l.begin; i < l.end; ++i) {
                Item& it = items[i];
                // A stretched item fills its line less margins, but its limits still hold. It may
                // end up smaller than the line and then stays at the start.
                if (it.align == AlignItems::Stretch && !it.style_cross)
                    it.cross =
                        clamp_len(std::max(0.0f, l.cross - it.m_cross_start - it.m_cross_end),
                                  it.min_cross, it.max_cross);
                float off = it.m_cross_start;
                switch (it.align) {
                case AlignItems::Stretch:
                case AlignItems::Start:
                    break;
                case AlignItems::End:
                    off = l.cross - it.cross - it.m_cross_end;
                    break;
                case AlignItems::Center:
                    // Centres the margin box and then steps over the start margin: a line of 50
                    // with an item of 20 and a start margin of 4 gives (50 - 24) / 2 + 4 = 17.
                    off = (l.cross - it.outer_cross()) * 0.5f + it.m_cross_start;
                    break;
                }
                it.cross_pos = l.cross_pos + off;
                if (reverse) it.main_pos = inner_main - it.main_pos - it.target;
            }
        }

        const float content_x = bor.l + pad.l;
        const float content_y = bor.t + pad.t;
        // Both lengths are known here even if the container is automatic, so percentages in the
        // children resolve against the size it really reached.
        const Opt final_inner_w = row ? inner_main : inner_cross;
        const Opt final_inner_h = row ? inner_cross : inner_main;
        for (const Item& it : items) {
            const float iw = row ? it.target : it.cross;
            const float ih = row ? it.cross : it.target;
            // Imposing both sizes makes the child take exactly what flexing and alignment gave it
            // while its own subtree is placed.
            layout(it.id, iw, ih, final_inner_w, final_inner_h, iw, ih, true);
            const Style& cs = tree.nodes[it.id].style;
            float x = content_x + (row ? it.main_pos : it.cross_pos);
            float y = content_y + (row ? it.cross_pos : it.main_pos);
            // Insets on a child in the flow only shift it; its siblings stay where they are. Left
            // wins over right, and top over bottom.
            if (auto l = cs.left.resolve(final_inner_w))
                x += *l;
            else if (auto r = cs.right.resolve(final_inner_w))
                x -= *r;
            if (auto t = cs.top.resolve(final_inner_h))
                y += *t;
            else if (auto b = cs.bottom.resolve(final_inner_h))
                y -= *b;
            out[it.id].x = x;
            out[it.id].y = y;
        }

        // Absolute children: placed in the padding box, outside the flow.
        const glm::vec2 cb{out_w - bor.l - bor.r, out_h - bor.t - bor.b};
        for (std::uint32_t c : node.children) {
            const Style& cs = tree.nodes[c].style;
            if (cs.display == Display::None || cs.position_type != PositionType::Absolute) continue;
            // Insets count from the inside of the border, while a child without any starts where
            // the content does, inside the padding.
            place_absolute(c, cb, {bor.l, bor.t}, {bor.l + pad.l, bor.t + pad.t});
        }
        --depth;
        return {out_w, out_h};
    }

    // Shares a line's free space among its items in rounds: share by factor, clamp, freeze the
    // items a limit held back, repeat with the rest. Take a width of 300 and three items of basis
    // 50 and grow 1, one with a maximum of 60. The first round offers 100 to each, and the limited
    // one freezes at 60. The second has 300 - 60 - 100 = 140 to share, so the other two end at
    // 120.
    void resolve_flexible(std::vector<Item>& items, const Line& l, float inner_main, float main_gap,
                          Opt ref_w, Opt ref_h) {
        const std::size_t count = l.end - l.begin;
        if (count == 0) return;
        const float gaps = main_gap * static_cast<float>(count - 1);
        float used = gaps;
        for (std::size_t i = l.begin; i < l.end; ++i)
            used += items[i].hyp + items[i].m_main_start + items[i].m_main_end;
        // Decided once from the clamped sizes and kept for all rounds, so a line either grows or
        // shrinks and does not switch midway.
        const bool grow = inner_main - used > 0.0f;
        if (!grow) {
            for (std::size_t i = l.begin; i < l.end; ++i) {
                Item& it = items[i];
                if (!it.lazy_min) continue;
                // With an available width of 0 the text wraps wherever it can, so the width that
                // comes back is that of its longest word.
                const float content_min = layout(it.id, std::nullopt, it.min_cross_fix, ref_w,
                                                 ref_h, 0.0f, it.min_avail_cross, false)
                                              .x;
                it.min_main = it.max_main ? std::min(content_min, *it.max_main) : content_min;
            }
        }
        for (std::size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            const Style& cs = tree.nodes[it.id].style;
            it.target = it.hyp;
            // Final from the start are items without a factor and those a limit already moved
            // against the direction of flexing. When growing, a basis of 120 with a maximum of 100
            // stays at 100.
            it.frozen = (grow ? cs.flex_grow : cs.flex_shrink) <= 0.0f ||
                        (grow && it.basis > it.hyp) || (!grow && it.basis < it.hyp);
        }
        // Free space before the first round, which the rule for factor sums below 1 needs in later
        // rounds as well.
        float initial_free = inner_main - gaps;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            initial_free -= (it.frozen ? it.target : it.basis) + it.m_main_start + it.m_main_end;
        }
        // A nonzero violation means some item was held back in that direction, so each round
        // freezes at least one and count rounds are enough. guard caps the loop regardless.
        for (std::size_t guard = 0; guard <= count; ++guard) {
            float free = inner_main - gaps;
            float factor_sum = 0.0f;
            bool any = false;
            for (std::size_t i = l.begin; i < l.end; ++i) {
                const Item& it = items[i];
                const Style& cs = tree.nodes[it.id].style;
                free -= (it.frozen ? it.target : it.basis) + it.m_main_start + it.m_main_end;
                if (!it.frozen) {
                    any = true;
                    // Shrinking is weighted by basis, so larger items give up more: 30 too much
                    // over bases of 100 and 200 with equal factors takes 10 and 20.
                    factor_sum += grow ? cs.flex_grow : cs.flex_shrink * it.basis;
                }
            }
            if (!any) break;
            // Factors that add up to less than 1 claim only that part of the space: a single item
            // with grow 0.5 and 100 free gains 50.
            if (grow && factor_sum < 1.0f) {
                const float scaled = initial_free * factor_sum;
                if (std::abs(scaled) < std::abs(free)) free = scaled;
            }
            float violation = 0.0f;
            for (std::size_t i = l.begin; i < l.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                const Style& cs = tree.nodes[it.id].style;
                float t = it.basis;
                // The sum is zero when all shrinking items have a basis of 0; they keep it, and
                // nothing is divided by zero.
                if (factor_sum > 0.0f) {
                    const float f = grow ? cs.flex_grow : cs.flex_shrink * it.basis;
                    t += free * f / factor_sum;
                }
                const float clamped = std::max(0.0f, clamp_len(t, it.min_main, it.max_main));
                violation += clamped - t;
                it.target = clamped;
                it.unclamped = t;
            }
            for (std::size_t i = l.begin; i < l.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                // A positive sum means minimums took more than was shared out, so the items raised
                // to theirs are final; a negative one does the same for maximums. At zero the
                // sizes add up and the rest freeze together.
                if (violation == 0.0f || (violation > 0.0f && it.target > it.unclamped) ||
                    (violation < 0.0f && it.target < it.unclamped))
                    it.frozen = true;
            }
        }
    }

    // Free space is negative when the lines overflow. End and Center then let them stick out at
    // the start, while the stretching and spreading modes act only on positive space and otherwise
    // pack from the start.
    static void place_lines(std::vector<Line>& lines, AlignContent align, float inner_cross,
                            float gap, bool wrap) {
        const float n = static_cast<float>(lines.size());
        float total = gap * (n - 1.0f);
        for (const Line& l : lines)
            total += l.cross;
        float free = inner_cross - total;
        float start = 0.0f, between = gap;
        if (wrap) {
            switch (align) {
            case AlignContent::Stretch:
                if (free > 0.0f)
                    for (Line& l : lines)
                        l.cross += free / n;
                break;
            case AlignContent::Start:
                break;
            case AlignContent::End:
                start = free;
                break;
            case AlignContent::Center:
                start = free * 0.5f;
                break;
            case AlignContent::SpaceBetween:
                if (free > 0.0f && lines.size() > 1) between += free / (n - 1.0f);
                break;
            case AlignContent::SpaceAround:
                // Half a share goes before the first line and a full one between lines: 60 free
                // over 3 lines gives 10, 20, 20 and 10.
                if (free > 0.0f) {
                    start = free / n * 0.5f;
                    between += free / n;
                }
                break;
            }
        }
        float pos = start;
        for (Line& l : lines) {
            l.cross_pos = pos;
            pos += l.cross + between;
        }
    }

    // Runs after flexing, so free is what the items could not take up. It is negative when they
    // overflow, in which case the spreading modes fall back to packing from the start.
    static void place_main(std::vector<Item>& items, const Line& l, JustifyContent justify,
                           float inner_main, float gap) {
        const std::size_t count = l.end - l.begin;
        if (count == 0) return;
        const float n = static_cast<float>(count);
        float used = gap * (n - 1.0f);
        for (std::size_t i = l.begin; i < l.end; ++i)
            used += items[i].outer_target();
        const float free = inner_main - used;
        float start = 0.0f, between = gap;
        switch (justify) {
        case JustifyContent::Start:
            break;
        case JustifyContent::End:
            start = free;
            break;
        case JustifyContent::Center:
            start = free * 0.5f;
            break;
        case JustifyContent::SpaceBetween:
            // The count test also keeps a single item from dividing by zero.
            if (free > 0.0f && count > 1) between += free / (n - 1.0f);
            break;
        case JustifyContent::SpaceAround:
            if (free > 0.0f) {
                start = free / n * 0.5f;
                between += free / n;
            }
            break;
        case JustifyContent::SpaceEvenly:
            // Shares before, between and after the items are equal: 60 free around 2 items gives
            // three of 20.
            if (free > 0.0f) {
                start = free / (n + 1.0f);
                between += free / (n + 1.0f);
            }
            break;
        }
        float pos = start;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            // main_pos is the edge of the item's border box, while pos moves on by the outer size,
            // margins included.
            it.main_pos = pos + it.m_main_start;
            pos += it.outer_target() + between;
        }
    }

    // Places an absolute node inside a containing block of size cb whose origin sits at cb_origin
    // in the parent's box; a node with neither inset on an axis starts at static_origin.
    void place_absolute(std::uint32_t c, glm::vec2 cb, glm::vec2 cb_origin,
                        glm::vec2 static_origin) {
        const Style& cs = tree.nodes[c].style;
        const Edges m = resolve_edges(cs.margin, cb.x);
        const Opt l = cs.left.resolve(cb.x), r = cs.right.resolve(cb.x);
        const Opt t = cs.top.resolve(cb.y), b = cs.bottom.resolve(cb.y);
        Opt w = cs.width.resolve(cb.x);
        Opt h = cs.height.resolve(cb.y);
        // With both insets set and no width of its own, the node fills what lies between them:
        // left 10 and right 30 in a block of 200 give 160, less margins.
        if (!w && l && r) w = std::max(0.0f, cb.x - *l - *r - m.l - m.r);
        if (!h && t && b) h = std::max(0.0f, cb.y - *t - *b - m.t - m.b);
        if (w) w = clamp_len(*w, cs.min_width.resolve(cb.x), cs.max_width.resolve(cb.x));
        if (h) h = clamp_len(*h, cs.min_height.resolve(cb.y), cs.max_height.resolve(cb.y));
        const Opt avail_w = sub(Opt(cb.x), l.value_or(0.0f) + r.value_or(0.0f) + m.l + m.r);
        const Opt avail_h = sub(Opt(cb.y), t.value_or(0.0f) + b.value_or(0.0f) + m.t + m.b);
        // Comes before positioning, because a node held by its right or bottom inset needs its own
        // size to find x or y.
        const glm::vec2 size = layout(c, w, h, cb.x, cb.y, avail_w, avail_h, true);
        float x = static_origin.x + m.l;
        float y = static_origin.y + m.t;
        if (l)
            x = cb_origin.x + *l + m.l;
        else if (r)
            x = cb_origin.x + cb.x - *r - m.r - size.x;
        if (t)
            y = cb_origin.y + *t + m.t;
        else if (b)
            y = cb_origin.y + cb.y - *b - m.b - size.y;
        out[c].x = x;
        out[c].y = y;
    }

    // Turns parent-relative positions into window positions.
    void to_absolute(std::uint32_t n, glm::vec2 origin) {
        // The node's own position has to be final before its children are visited, as it is their
        // origin. This may run only once per layout, or the origins are added twice.
        out[n].x += origin.x;
        out[n].y += origin.y;
        for (std::uint32_t c : tree.nodes[n].children) {
            // Hidden children keep the zero rectangle they were reset to.
            if (tree.nodes[c].style.display == Display::None) continue;
            to_absolute(c, {out[n].x, out[n].y});
        }
    }
};

} // namespace

// Margins and the sum of padding and border for a leaf of automatic size. The result is empty for
// a hidden node or one with any size or limit set, since moved_leaf_rect has no such limits to
// apply.
std::optional<LeafFrame> leaf_frame(const Style& cs, glm::vec2 viewport) {
    const glm::vec2 cb = viewport;
    if (cs.display == Display::None || cs.width.resolve(cb.x) || cs.height.resolve(cb.y) ||
        cs.min_width.resolve(cb.x) || cs.max_width.resolve(cb.x) || cs.min_height.resolve(cb.y) ||
        cs.max_height.resolve(cb.y))
        return {};
    const Edges m = resolve_edges(cs.margin, cb.x);
    // compute(): padding and border resolve against the containing block's width.
    const Edges pad = resolve_edges(cs.padding, cb.x);
    const Edges bor = resolve_edges(cs.border, cb.x);
    return LeafFrame{
        m.l, m.r, m.t, m.b, {pad.l + pad.r + bor.l + bor.r, pad.t + pad.b + bor.t + bor.b}};
}

namespace {

// The content width place_absolute and compute offer a top-level leaf of automatic size with
// these insets; false when both insets of an axis are set (its size then follows them).
bool leaf_avail(const LeafFrame& f, const Style& cs, glm::vec2 cb, Opt& inner_avail) {
    const Opt l = cs.left.resolve(cb.x), r = cs.right.resolve(cb.x);
    // Two opposite insets would make the node's size follow them, so the width it is offered no
    // longer settles what it measures.
    if ((l && r) || (cs.top.resolve(cb.y) && cs.bottom.resolve(cb.y))) return false;
    const Opt avail_w =
        sub(Opt(cb.x), l.value_or(0.0f) + r.value_or(0.0f) + f.margin_l + f.margin_r);
    inner_avail = sub(avail_w, f.pb.x);
    return true;
}

} // namespace

// Finds the rectangle of a leaf whose insets have changed without running a layout. before and old
// are its style and rectangle from the last one, and an empty result means a full layout is
// needed. The size is reused only where the measurement is bound to repeat: the natural width
// fits, or the offered width is the same as before.
std::optional<Rect> moved_leaf_rect(const LeafFrame& frame, const Style& now, const Style& before,
                                    glm::vec2 viewport, const Rect& old, glm::vec2 natural) {
    // The steps of place_absolute and compute for a leaf of automatic size: kept in step with
    // them, and checked against them by the tests.
    const glm::vec2 cb = viewport;
    const Opt l = now.left.resolve(cb.x), r = now.right.resolve(cb.x);
    const Opt t = now.top.resolve(cb.y), b = now.bottom.resolve(cb.y);
    // Both insets of an axis set: the size follows them (leaf_avail).
    if ((l && r) || (t && b)) return {};
    const Opt inner_avail =
        sub(sub(Opt(cb.x), l.value_or(0.0f) + r.value_or(0.0f) + frame.margin_l + frame.margin_r),
            frame.pb.x);
    glm::vec2 size{old.w, old.h};
    if (!inner_avail || *inner_avail >= natural.x) {
        // The measure answers its natural size.
        size = {clamp_len(natural.x + frame.pb.x, {}, {}),
                clamp_len(natural.y + frame.pb.y, {}, {})};
        // The old rectangle did not have the natural size, for example because the text was
        // wrapped there, so the full layout has to decide.
        if (size.x != old.w || size.y != old.h) return {};
    } else if (Opt inner_before;
               !leaf_avail(frame, before, cb, inner_before) || inner_before != inner_avail) {
        // Offered the same narrow width as before (say, off the right edge), it measures the
        // same; any other narrow width might wrap it differently.
        return {};
    }
    // Follows place_absolute with both origins at zero, which is how compute_layout_roots places a
    // root.
    float x = frame.margin_l;
    float y = frame.margin_t;
    if (l)
        x = *l + frame.margin_l;
    else if (r)
        x = cb.x - *r - frame.margin_r - size.x;
    if (t)
        y = *t + frame.margin_t;
    else if (b)
        y = cb.y - *b - frame.margin_b - size.y;
    return Rect{x, y, size.x, size.y};
}

std::optional<Rect> moved_leaf_rect(const LayoutTree& tree, glm::vec2 viewport, std::uint32_t root,
                                    const Style& before, const Rect& old, glm::vec2 natural) {
    const LayoutNode& node = tree.nodes[root];
    // Only a measured leaf qualifies: with children the size would come from flex, and without a
    // measure function there is no natural size.
    if (!node.children.empty() || !node.measure) return {};
    const auto frame = leaf_frame(node.style, viewport);
    if (!frame) return {};
    return moved_leaf_rect(*frame, node.style, before, viewport, old, natural);
}

// Lays out all roots with a scratch of its own, so no buffers carry over between calls.
void compute_layout(const LayoutTree& tree, glm::vec2 viewport, std::vector<Rect>& rects) {
    rects.assign(tree.nodes.size(), Rect{});
    LayoutScratch scratch;
    compute_layout_roots(tree, viewport, tree.roots, rects, scratch);
}

// Lays out just the given roots and leaves the rectangles of other trees as they were. Passing the
// same scratch again reuses its memory, while the cached measurements last only for one call.
void compute_layout_roots(const LayoutTree& tree, glm::vec2 viewport,
                          std::span<const std::uint32_t> roots, std::vector<Rect>& rects,
                          LayoutScratch& scratch) {
    rects.resize(tree.nodes.size());
    LayoutScratch::Memory& m = *scratch.memory_;
    if (m.cache.size() < tree.nodes.size()) m.cache.resize(tree.nodes.size());
    // A new number makes all cached measurements stale at once. 0 is the stamp of a slot not yet
    // used, so after a wrap the count goes on from 1.
    if (++m.pass == 0) { // wrapped: forget every stamp
        for (NodeCache& c : m.cache)
            c.pass = 0;
        m.pass = 1;
    }
    Engine e{tree, rects, m.cache, m.item_pool, m.line_pool, m.pass, 0};
    std::vector<std::uint32_t> stack;
    for (std::uint32_t root : roots) {
        // The whole subtree is rewritten: hidden parts end up as zero rectangles.
        stack.assign(1, root);
        while (!stack.empty()) {
            const std::uint32_t n = stack.back();
            stack.pop_back();
            rects[n] = Rect{};
            stack.insert(stack.end(), tree.nodes[n].children.begin(), tree.nodes[n].children.end());
        }
        if (tree.nodes[root].style.display == Display::None) continue;
        // A root is an absolute node whose containing block is the viewport, so its insets and
        // margins count from the window's edges.
        e.place_absolute(root, viewport, {0.0f, 0.0f}, {0.0f, 0.0f});
        e.to_absolute(root, {0.0f, 0.0f});
    }
}

} // namespace engine::ui
