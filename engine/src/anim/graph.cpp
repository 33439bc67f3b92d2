/*
 * Keeps weighted animation nodes as a tree in a flat list, where a node's effective weight
 * multiplies its own with those of its ancestors: 0.5 under 0.4 gives 0.2.
 */
#include "engine/anim/graph.hpp"

namespace engine {

AnimationNodeIndex AnimationGraph::add_clip(Handle<AnimationClip> clip, float weight,
                                            AnimationNodeIndex parent) {
    AnimationGraphNode node;
    node.clip = clip;
    node.weight = weight;
    // An index not yet stored falls back to the root, which keeps parents ahead of their children.
    node.parent = parent < nodes_.size() ? std::optional(parent) : std::optional(root());
    nodes_.push_back(node);
    return AnimationNodeIndex(nodes_.size() - 1);
}

float AnimationGraph::effective_weight(AnimationNodeIndex index) const {
    if (index >= nodes_.size()) return 0.0f;
    float w = 1.0f;
    // Parents always precede their children, so the walk ends.
    for (std::optional<AnimationNodeIndex> i = index; i; i = nodes_[*i].parent)
        w *= nodes_[*i].weight;
    return w;
}

} // namespace engine
