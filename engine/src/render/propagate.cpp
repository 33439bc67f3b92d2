#include "engine/render/propagate.hpp"

namespace engine {

std::vector<GlobalTransform> propagate_transforms(std::span<const TransformNode> nodes) {
    enum class Mark : std::uint8_t { Todo, Busy, Done };
    std::vector<GlobalTransform> out(nodes.size());
    std::vector<Mark> mark(nodes.size(), Mark::Todo);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t start = 0; start < nodes.size(); ++start) {
        // Walk up to the first finished ancestor, then fill the chain top-down.
        chain.clear();
        std::uint32_t i = start;
        glm::mat4 parent_matrix(1.0f);
        while (mark[i] == Mark::Todo) {
            mark[i] = Mark::Busy;
            chain.push_back(i);
            auto p = nodes[i].parent;
            if (!p || *p >= nodes.size()) break;
            if (mark[*p] == Mark::Done) {
                parent_matrix = out[*p].matrix;
                break;
            }
            if (mark[*p] == Mark::Busy) break; // cycle: the top of it acts as a root
            i = *p;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            parent_matrix = parent_matrix * nodes[*it].local.matrix();
            out[*it].matrix = parent_matrix;
            mark[*it] = Mark::Done;
        }
    }
    return out;
}

} // namespace engine
