#pragma once
// The stores that loads fill, gathered for the asset server's main-thread step. Every pointer
// must be set when handed to `AssetServer`.
#include "engine/anim/clip.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

struct AssetStores {
    Assets<Image>* images = nullptr;
    Assets<Mesh>* meshes = nullptr;
    Assets<StandardMaterial>* materials = nullptr;
    Assets<Gltf>* gltfs = nullptr;
    Assets<GltfNode>* gltf_nodes = nullptr;
    Assets<GltfMesh>* gltf_meshes = nullptr;
    Assets<Scene>* scenes = nullptr;
    Assets<AnimationClip>* clips = nullptr;

    bool complete() const {
        return images && meshes && materials && gltfs && gltf_nodes && gltf_meshes && scenes &&
               clips;
    }
};

// Owns one of each store; for tools, tests and benchmarks that run without a world.
struct OwnedAssetStores {
    Assets<Image> images;
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Gltf> gltfs;
    Assets<GltfNode> gltf_nodes;
    Assets<GltfMesh> gltf_meshes;
    Assets<Scene> scenes;
    Assets<AnimationClip> clips;

    AssetStores view() {
        return {&images, &meshes, &materials, &gltfs, &gltf_nodes, &gltf_meshes, &scenes, &clips};
    }
};

} // namespace engine
