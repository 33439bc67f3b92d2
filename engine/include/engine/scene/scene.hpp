#pragma once
// A scene: the description of a node tree ready to spawn under an entity. Nodes keep the index
// they had in their file (so clip channels and skins address them directly); `roots` lists the
// scene's top nodes in order. A node with primitives gets one mesh entity per primitive when
// spawned; a node with a skin binds those meshes to the skin's joint entities; a node marked as
// an animation root gets the `AnimationPlayer` that the file's clips drive.
#include "engine/assets/handle.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinned_mesh.hpp"
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScenePrimitive {
    Handle<Mesh> mesh;
    std::optional<Handle<StandardMaterial>> material; // none: the default material
};

struct SceneSkin {
    std::vector<std::uint32_t> joints;      // node indices
    InverseBindPoses inverse_bind_matrices; // one per joint (identity when the file has none)
};

struct SceneNode {
    std::string name; // the file's name, or "node<index>" for unnamed nodes
    Transform transform;
    std::vector<std::uint32_t> children;
    std::vector<ScenePrimitive> primitives;
    std::optional<std::uint32_t> skin;
    bool animation_root = false;
};

struct Scene {
    std::string name;
    std::vector<SceneNode> nodes;
    std::vector<std::uint32_t> roots;
    std::vector<SceneSkin> skins;
};

// Global matrices of every node reachable from the roots, under `root_matrix`, with the local
// transforms in `locals` (indexed like `scene.nodes`); unreachable nodes keep identity.
void scene_global_matrices(const Scene& scene, const std::vector<Transform>& locals,
                           const glm::mat4& root_matrix, std::vector<glm::mat4>& out);

} // namespace engine
