#pragma once
// Scene instancing: an entity with `SceneRoot` gets the scene's node tree spawned as its
// descendants as soon as the scene is in `Assets<Scene>`, in the frame it arrives or any later
// one; the root then carries `SceneInstance` and is never spawned into again (remove
// `SceneInstance` and its children to respawn). Each node becomes an entity with `Transform`,
// `GlobalTransform` and `Name`; each mesh primitive a child entity with `Mesh3d`, an optional
// `MeshMaterial3d` and, for skinned nodes, `SkinnedMesh` bound to the joint entities; each
// animation root gets an `AnimationPlayer`. The spawner does not load anything itself.
//
//   world.spawn(SceneRoot{server.load<Scene>("models/orc.glb#Scene0")}, Transform::from_xyz(4, 0,
//   2));
#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/scene.hpp"
#include <vector>

namespace engine {

struct SceneRoot {
    Handle<Scene> handle;
};

// Put on a `SceneRoot` entity once its scene has been spawned.
struct SceneInstance {
    Handle<Scene> scene;
    std::vector<Entity> nodes; // by scene node index; null for nodes outside the scene's tree
};

// Spawns `scene` under `parent` now and returns the node entities by scene node index.
std::vector<Entity> spawn_scene(World& world, const Scene& scene, Entity parent);

// System: spawns every loaded `SceneRoot` that has no `SceneInstance` yet.
void spawn_scene_roots(World& world);

// Registers `spawn_scene_roots` (label "spawn_scene_roots") in Last, before animation.
struct ScenePlugin {
    void build(App& app) const;
};

} // namespace engine
