#pragma once
// Builds UI trees by hand for tests: one node at a time, under a parent or as a new root.

#include "engine/ui/ui_tree.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace engine::ui::testing_support {

// Appends `d` to `tree` under `parent` (a new root without one); returns its index.
inline std::uint32_t add_node(UiTree& tree, UiNodeDesc d, std::optional<std::uint32_t> parent) {
    const auto id = static_cast<std::uint32_t>(tree.nodes.size());
    tree.nodes.push_back(std::move(d));
    if (parent)
        tree.nodes[*parent].children.push_back(id);
    else
        tree.roots.push_back(id);
    return id;
}

} // namespace engine::ui::testing_support
