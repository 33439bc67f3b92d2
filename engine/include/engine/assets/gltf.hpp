#pragma once
// A loaded glTF/GLB file and its parts, each in its own store. Nodes keep the file's order and
// their local transform, optional mesh and children; a glTF mesh is a list of primitives, each a
// triangle mesh with an optional material already converted to `StandardMaterial`. Scenes and
// animation clips of the file are also reachable by label ("path#Scene0", "path#Animation2").
#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene.hpp"
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct GltfPrimitive {
    Handle<Mesh> mesh;
    std::optional<Handle<StandardMaterial>> material;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
};

struct GltfNode;

struct GltfSkin {
    std::vector<Handle<GltfNode>> joints;
    std::vector<glm::mat4> inverse_bind_matrices;
};

struct GltfNode {
    std::string name;
    Transform transform; // local, relative to the parent node
    std::optional<Handle<GltfMesh>> mesh;
    std::vector<Handle<GltfNode>> children;
    std::optional<GltfSkin> skin;
};

struct Gltf {
    std::vector<Handle<GltfNode>> nodes; // file order
    std::vector<Handle<GltfMesh>> meshes;
    std::vector<Handle<StandardMaterial>> materials;
    std::vector<Handle<Image>> images; // one per glTF texture
    std::vector<Handle<Scene>> scenes;
    std::vector<Handle<AnimationClip>> animations;
    std::optional<Handle<Scene>> default_scene;
};

} // namespace engine
