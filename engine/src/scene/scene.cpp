/*
 * Walks a node tree from its roots and multiplies local transforms down it, giving each node it
 * computes a global matrix.
 */
#include "engine/scene/scene.hpp"

namespace engine {

void scene_global_matrices(const Scene& scene, const std::vector<Transform>& locals,
                           const glm::mat4& root_matrix, std::vector<glm::mat4>& out) {
    // A node the walk does not compute keeps the identity.
    out.assign(scene.nodes.size(), glm::mat4(1.0f));
    std::vector<std::pair<std::uint32_t, glm::mat4>> stack;
    for (auto root : scene.roots)
        stack.push_back({root, root_matrix});
    // Bounded by the node count so that a cyclic file cannot loop forever.
    std::size_t budget = scene.nodes.size();
    while (!stack.empty() && budget > 0) {
        auto [index, parent] = stack.back();
        stack.pop_back();
        if (index >= scene.nodes.size() || index >= locals.size()) continue;
        // Spent only on nodes that are computed, so a bad child index does not cost a real node
        // its turn.
        --budget;
        out[index] = parent * locals[index].matrix();
        for (auto child : scene.nodes[index].children)
            stack.push_back({child, out[index]});
    }
}

} // namespace engine
