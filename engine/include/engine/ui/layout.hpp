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
// compute_layout; rects[i] is node i's rectangle in window coordinates.

#include "engine/ui/rect.hpp"
#include "engine/ui/style.hpp"

#include <cstdint>
#include <functional>
#include <optional>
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

} // namespace engine::ui
