#pragma once
// Animation graphs: a root node with clip nodes under it, each with a weight. A player starts
// graph nodes by index; a node's effective weight is its own times its parents'. Graphs live in
// `Assets<AnimationGraph>`; an entity with a player names its graph by `AnimationGraphHandle`.
#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

using AnimationNodeIndex = std::uint32_t;

struct AnimationGraphNode {
    std::optional<Handle<AnimationClip>> clip; // none for the root and blend nodes
    float weight = 1.0f;
    std::optional<AnimationNodeIndex> parent;
};

class AnimationGraph {
public:
    AnimationGraph() : nodes_{AnimationGraphNode{}} {}

    AnimationNodeIndex root() const { return 0; }
    // Adds a clip node under `parent` and returns its index.
    AnimationNodeIndex add_clip(Handle<AnimationClip> clip, float weight,
                                AnimationNodeIndex parent);
    // The node at `index`, or null when there is none.
    const AnimationGraphNode* node(AnimationNodeIndex index) const {
        return index < nodes_.size() ? &nodes_[index] : nullptr;
    }
    // The node's weight times every ancestor's weight; 0 for a missing node.
    float effective_weight(AnimationNodeIndex index) const;
    std::size_t size() const { return nodes_.size(); }

private:
    std::vector<AnimationGraphNode> nodes_;
};

// Component: the graph that an entity's `AnimationPlayer` plays from.
struct AnimationGraphHandle {
    Handle<AnimationGraph> handle;
};

} // namespace engine
