#pragma once

// Flexbox layout over a plain tree of styled nodes.
//
// What it does: computes every node's border-box rectangle in logical pixels from its Style, its
// children and, for leaves such as text and images, a measure function. Top-level nodes are laid
// out against the viewport (the window's logical size) like absolute children of a box of that
// size. Covers rows and columns (reversed too), wrapping (and wrap-reverse), grow/shrink/basis with
// min/max, justify/align/align-content, gaps, margins, padding, border, % of the parent, absolute
// nodes with left/top/right/bottom, relative offsets and display none (zero rectangle, subtree
// skipped).
// What it does not: auto margins (treated as 0), automatic minimum sizes of containers (min auto
// is 0 for them; a measured leaf such as text keeps its content size: its longest word across a
// row, its height down a column), baseline alignment, ordering properties, overflow/scrolling.
// Use: fill a LayoutTree (nodes indexed by id, children by id, roots in drawing order) and call
// compute_layout; rects[i] is node i's rectangle in window coordinates. Top-level trees do not
// affect each other: compute_layout_roots redoes only some of them (after their nodes changed).

#include "engine/ui/rect.hpp"
#include "engine/ui/style.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// Content size of a leaf given its definite content width/height (if fixed by the layout) and the
// width available to it (for wrapping text); returns the content-box size.
using MeasureFn = std::function<glm::vec2(std::optional<float> width, std::optional<float> height,
                                          std::optional<float> available_width)>;

struct LayoutNode {
    Style style{};
    std::vector<std::uint32_t> children{};
    // Used only when the node has no children.
    MeasureFn measure{};
};

struct LayoutTree {
    std::vector<LayoutNode> nodes{};
    std::vector<std::uint32_t> roots{};
};

// Lays out every root against a viewport of the given logical size; rects gets one entry per node
// (zero for nodes under display none or not reachable from a root).
void compute_layout(const LayoutTree& tree, glm::vec2 viewport, std::vector<Rect>& rects);

// Working memory of layout passes; one kept from pass to pass spares each its allocations.
class LayoutScratch {
public:
    LayoutScratch();
    ~LayoutScratch();
    LayoutScratch(LayoutScratch&&) noexcept;
    LayoutScratch& operator=(LayoutScratch&&) noexcept;

private:
    struct Memory;
    std::unique_ptr<Memory> memory_;
    friend void compute_layout_roots(const LayoutTree&, glm::vec2, std::span<const std::uint32_t>,
                                     std::vector<Rect>&, LayoutScratch&);
};

// Where compute_layout would now place `root`, a leaf of automatic size whose insets (left, top,
// right, bottom) changed since it was laid out at `old` with style `before`, given that its
// measure answers `natural` for every available width of at least natural.x: when its size is
// sure to stay (nothing when a full layout of the root is needed).
std::optional<Rect> moved_leaf_rect(const LayoutTree& tree, glm::vec2 viewport, std::uint32_t root,
                                    const Style& before, const Rect& old, glm::vec2 natural);

// The same in two steps, for callers that move one leaf many times: what the placement takes
// from the style besides the insets (margins; padding plus border per axis), nothing for a
// hidden leaf or one whose size is set by its style; then the placement itself, which reads only
// the insets of `now` and `before`.
struct LeafFrame {
    float margin_l = 0.0f, margin_r = 0.0f, margin_t = 0.0f, margin_b = 0.0f;
    glm::vec2 pb{0.0f, 0.0f};
};
std::optional<LeafFrame> leaf_frame(const Style& style, glm::vec2 viewport);
std::optional<Rect> moved_leaf_rect(const LeafFrame& frame, const Style& now, const Style& before,
                                    glm::vec2 viewport, const Rect& old, glm::vec2 natural);

// Lays out only the given roots, exactly as compute_layout would, rewriting their whole subtrees
// and leaving every other rectangle as it is (rects is grown to one entry per node).
void compute_layout_roots(const LayoutTree& tree, glm::vec2 viewport,
                          std::span<const std::uint32_t> roots, std::vector<Rect>& rects,
                          LayoutScratch& scratch);

} // namespace engine::ui
