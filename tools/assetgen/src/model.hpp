// assetgen model description: a plain, engine-free picture of one glTF file.
//
// What it does: holds materials, meshes (primitives of skinned or static vertices), nodes,
// at most one skin and keyframed animations, all in the units and axes glTF uses (metres, +y up,
// +z forward). gltf_writer turns it into a .glb.
// What it does not: no scene graph maths beyond what the builders need; no textures inside
// models (base colour factors carry the look).
// How to use: fill a ModelDesc with the mesh/rig/clip builders, then call write_glb.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// One vertex; joints/weights are ignored for meshes without a skin.
struct Vertex {
    glm::vec3 pos{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    std::array<std::uint8_t, 4> joints{};
    glm::vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// Triangle list of one material.
struct PrimitiveDesc {
    int material = -1;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct MeshDesc {
    std::string name;
    std::vector<PrimitiveDesc> primitives;
    bool skinned = false;
};

// Colours are sRGB (as an artist picks them); the writer converts to glTF's linear factors.
struct MaterialDesc {
    std::string name;
    glm::vec4 srgb{1.0f};
    float roughness = 0.8f;
    float metallic = 0.0f;
    bool double_sided = false;
};

struct NodeDesc {
    std::string name;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
    std::vector<int> children;
};

struct SkinDesc {
    std::string name;
    int skeleton = -1;
    std::vector<int> joints;
    std::vector<glm::mat4> inverse_bind;
};

enum class ChannelPath { Translation, Rotation };

// Linear keyframes of one node property; times strictly increasing.
struct ChannelDesc {
    int node = -1;
    ChannelPath path = ChannelPath::Rotation;
    std::vector<float> times;
    std::vector<glm::vec3> translations;
    std::vector<glm::quat> rotations;
};

struct AnimationDesc {
    std::string name;
    std::vector<ChannelDesc> channels;
};

struct ModelDesc {
    std::string name;
    std::vector<MaterialDesc> materials;
    std::vector<MeshDesc> meshes;
    std::vector<NodeDesc> nodes;
    std::vector<SkinDesc> skins;
    std::vector<AnimationDesc> animations;
    std::vector<int> scene_roots;
};

// Duration of an animation: its last key time.
float animation_duration(const AnimationDesc& anim);

} // namespace assetgen
