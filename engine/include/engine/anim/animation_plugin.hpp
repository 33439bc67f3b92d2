#pragma once
// Animation in the world: every frame, each entity with an `AnimationPlayer` and an
// `AnimationGraphHandle` has its player advanced by the frame's delta and its playing clips
// sampled into the `Transform`s of their targets. Targets are found by name path from the
// player's entity (its own `Name` first, then one child per name) and remembered per player and
// clip. Nodes no clip touches keep their transforms. Runs in Last, after scene spawning and
// before transform propagation (the renderer's `propagate_transforms_system`). Players are
// advanced and posed in parallel on the worker pool (one after another when one player sits
// inside another's model); each remembers where in its keys it was, rotation keys are
// interpolated from per-clip constants, with the same results as sampling from scratch, and a
// channel that holds one value throughout is read from its first key.
//
//   AnimationGraph graph;
//   auto walk = graph.add_clip(server.load<AnimationClip>("models/orc.glb#Animation2"), 1.0f,
//   graph.root()); commands.insert(player_entity,
//   AnimationGraphHandle{graphs.add(std::move(graph))});
//   world.get_mut<AnimationPlayer>(player_entity)->start(walk).repeat();
#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// System: advances the players and poses their targets.
void animate_players(World& world);

// The entity reached from `from` by `path` (path[0] names `from` itself), or null.
Entity find_animation_target(const World& world, Entity from, const std::vector<std::string>& path);

// Registers the clip and graph stores and `animate_players` (label "animate_players") in Last.
struct AnimationPlugin {
    void build(App& app) const;
};

} // namespace engine
