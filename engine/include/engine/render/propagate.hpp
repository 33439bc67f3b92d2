#pragma once
// Parent/child transform propagation over a flat node list: each node's global matrix is its
// parent's global matrix times its own local matrix. The ECS system walks the entity hierarchy
// the same way; this form serves scenes held as plain arrays and tests.
#include "engine/core/transform.hpp"
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

struct TransformNode {
    Transform local;
    std::optional<std::uint32_t> parent; // index into the same list
};

// Global matrices of every node, in list order. A parent index that is out of range or part of a
// cycle is treated as no parent, so a broken hierarchy still yields finite results.
std::vector<GlobalTransform> propagate_transforms(std::span<const TransformNode> nodes);

} // namespace engine
