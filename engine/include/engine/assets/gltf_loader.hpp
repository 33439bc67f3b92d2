#pragma once
// glTF 2.0 / GLB loading in two steps: `parse_gltf` turns the file's bytes into plain data
// (meshes, converted materials, decoded textures, nodes, skins, scenes, clips) and may run on any
// thread; `commit_gltf` puts that data into the stores on the main thread and returns the `Gltf`
// that names it all. Only triangle primitives are kept; morph targets, cameras and lights of the
// file are ignored. Any index out of range, overlapping node tree or short buffer fails the whole
// file rather than handing the renderer data it could read past.
#include "engine/assets/asset_stores.hpp"
#include "engine/assets/load_result.hpp"
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>

namespace engine {

struct ParsedMaterial {
    StandardMaterial material;                       // base_color_texture left empty
    std::optional<std::uint32_t> base_color_texture; // index into ParsedGltf::textures
};

struct ParsedPrimitive {
    Mesh mesh;
    std::optional<std::uint32_t> material;
};

struct ParsedMesh {
    std::string name;
    std::vector<ParsedPrimitive> primitives;
};

struct ParsedSkin {
    std::vector<std::uint32_t> joints;
    std::vector<glm::mat4> inverse_bind_matrices; // one per joint
};

struct ParsedNode {
    std::string name;
    Transform transform;
    std::optional<std::uint32_t> mesh;
    std::vector<std::uint32_t> children;
    std::optional<std::uint32_t> skin;
    bool animation_root = false; // the topmost ancestor of some clip's target
};

struct ParsedScene {
    std::string name;
    std::vector<std::uint32_t> roots;
};

struct ParsedGltf {
    std::vector<Image> textures; // one per glTF texture, with its sampler
    std::vector<ParsedMaterial> materials;
    std::vector<ParsedMesh> meshes;
    std::vector<ParsedNode> nodes;
    std::vector<ParsedSkin> skins;
    std::vector<ParsedScene> scenes;
    std::vector<AnimationClip> animations;
    std::optional<std::uint32_t> default_scene;
};

// Parses a .gltf (JSON; external files resolved against `base_dir`) or .glb file.
LoadResult<ParsedGltf> parse_gltf(std::span<const std::uint8_t> bytes,
                                  const std::filesystem::path& base_dir);

// The node-tree description of scene `index` of a committed file.
Scene build_scene(const ParsedGltf& file, std::uint32_t index,
                  const std::vector<std::vector<ScenePrimitive>>& mesh_primitives);

// Inserts the file's parts into `stores`. Scenes and clips listed in `scene_handles` and
// `clip_handles` (reserved earlier by label) are inserted under those handles.
Gltf commit_gltf(ParsedGltf file, const AssetStores& stores,
                 const std::map<std::uint32_t, Handle<Scene>>& scene_handles,
                 const std::map<std::uint32_t, Handle<AnimationClip>>& clip_handles);

} // namespace engine
