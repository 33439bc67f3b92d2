/*
 * Assembles a tinygltf model piece by piece around one shared byte buffer, then serialises it to
 * binary glTF in memory or on disk. Data flows from typed vectors into aligned views, from views
 * into accessors, and from there into meshes, skins and animations that refer to each other purely
 * by index. Because those indices are positions in the model's lists, the order in which pieces
 * are appended is part of the result. The tests take the finished model, often alter it, and only
 * then turn it into bytes.
 */
#pragma once
// Builds small glTF models in memory for the loader tests and writes them as .glb files.
//
// `two_bone_model` is an arm: node 0 "Armature" (children 1 and 3), node 1 "Shoulder" (joint,
// child 2), node 2 "Elbow" (joint, one unit up), node 3 "Arm" (the skinned mesh: a column of
// vertices from y = 0 to y = 2, the lower half bound to the shoulder, the upper to the elbow).
// Animation 0 "Bend" turns the elbow 90 degrees about z over one second (linear) and steps the
// shoulder's translation; animation 1 "Lift" moves the armature up over two seconds (cubic
// spline). Material 0 is a blended, unlit, double-sided red with a 2x2 repeat/nearest texture.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>
#include <stb/stb_image_write.h>
#include <string>
#include <tiny_gltf.h>
#include <vector>

namespace fixture {

// Accumulates a model whose geometry, key frames and images share buffer 0. The helpers hand back
// indices rather than references, since a later append may reallocate the list that holds the
// element.
struct GltfBuilder {
    tinygltf::Model model;

    // Buffer 0 has to exist before the first call to view(), which appends to it without checking.
    // The asset version is a required field in glTF.
    GltfBuilder() {
        model.buffers.emplace_back();
        model.asset.version = "2.0";
    }

    // Appends raw bytes as a new buffer view; returns its index.
    int view(const void* data, std::size_t size) {
        auto& buf = model.buffers[0].data;
        // Pads with zeros to a multiple of four before the offset is recorded, because glTF wants
        // accessor data aligned to its component size and four covers the widest one. A buffer of
        // 70 bytes grows to 72 and the new view starts at 72; the padding belongs to no view.
        while (buf.size() % 4)
            buf.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = buf.size();
        v.byteLength = size;
        auto p = static_cast<const unsigned char*>(data);
        // The bytes are copied, so the caller's storage may go away afterwards. The source must
        // not lie inside this same buffer, as the insertion can move it.
        buf.insert(buf.end(), p, p + size);
        model.bufferViews.push_back(v);
        return int(model.bufferViews.size() - 1);
    }

    // Stores the items in a view of their own and describes them with an accessor, returning its
    // index. T only fixes the byte layout; type and component say how those bytes are read and
    // must agree with it.
    template <class T>
    int accessor(const std::vector<T>& items, int type, int component, bool normalized = false) {
        tinygltf::Accessor a;
        a.bufferView = view(items.data(), items.size() * sizeof(T));
        a.componentType = component;
        a.type = type;
        a.normalized = normalized;
        // The count comes from bytes, not from items.size(), so flat lists work too. The joints
        // list has 24 uint16 values, 48 bytes; at 4 components of 2 bytes each that is 6 elements,
        // one per vertex.
        a.count = items.size() * sizeof(T) /
                  std::size_t(tinygltf::GetNumComponentsInType(std::uint32_t(type)) *
                              tinygltf::GetComponentSizeInBytes(std::uint32_t(component)));
        // glTF requires bounds on POSITION accessors, and vec3 is the type used for positions
        // here. Normals and translation keys get bounds as well, which is allowed.
        if constexpr (std::is_same_v<T, glm::vec3>) {
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (auto v : items) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            a.minValues = {lo.x, lo.y, lo.z};
            a.maxValues = {hi.x, hi.y, hi.z};
        }
        // Key times are the float scalars, and glTF requires min and max on an animation sampler's
        // input. For times 0, 0.5 and 1 this stores 0 and 1.
        if constexpr (std::is_same_v<T, float>) {
            float lo = 1e30f, hi = -1e30f;
            for (auto v : items) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            a.minValues = {lo};
            a.maxValues = {hi};
        }
        model.accessors.push_back(a);
        return int(model.accessors.size() - 1);
    }

    // Appends a node and returns its index. Children are plain indices and may name nodes that are
    // added later.
    int node(const std::string& name, std::vector<int> children = {}, glm::vec3 translation = {}) {
        tinygltf::Node n;
        n.name = name;
        n.children = std::move(children);
        // A zero translation is left out of the node, so the loader has to fall back to the glTF
        // default of no movement.
        if (translation != glm::vec3(0.0f))
            n.translation = {translation.x, translation.y, translation.z};
        model.nodes.push_back(n);
        return int(model.nodes.size() - 1);
    }

    // Adds one sampler and one channel that uses it. The values accessor is built by the caller
    // before this runs, while the accessor for the times is built here. The animation is a
    // separate object, to be pushed into the model once all its channels are in.
    void channel(tinygltf::Animation& anim, int node, const char* path,
                 const std::vector<float>& times, int values_accessor, const char* interpolation) {
        tinygltf::AnimationSampler s;
        s.input = accessor(times, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_FLOAT);
        s.output = values_accessor;
        s.interpolation = interpolation;
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        // Sampler indices are local to the animation, so this is taken from its own list right
        // after the push.
        c.sampler = int(anim.samplers.size() - 1);
        c.target_node = node;
        c.target_path = path;
        anim.channels.push_back(c);
    }

    bool write_glb(const std::filesystem::path& file) {
        tinygltf::TinyGLTF writer;
        // The flags embed images and buffers, turn off pretty printing and select the binary
        // container.
        return writer.WriteGltfSceneToFile(&model, file.string(), true, true, false, true);
    }
};

// Encodes 8-bit RGBA pixels as a PNG in memory. The pixel list must hold w * h * 4 bytes, rows
// packed without gaps, since the row stride passed on is w * 4.
inline std::vector<unsigned char> png_bytes(int w, int h, const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // Appends instead of assigning, so the result is right however many pieces the encoder
            // delivers.
            auto* v = static_cast<std::vector<unsigned char>*>(ctx);
            auto* p = static_cast<unsigned char*>(data);
            v->insert(v->end(), p, p + size);
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline tinygltf::Model two_bone_model() {
    GltfBuilder b;
    // Mesh: six vertices in two rows of a thin column; bottom bound to joint 0, top to joint 1.
    std::vector<glm::vec3> pos{{0, 0, 0},    {0.1f, 0, 0}, {0, 1, 0},
                               {0.1f, 1, 0}, {0, 2, 0},    {0.1f, 2, 0}};
    std::vector<glm::vec3> nrm(6, glm::vec3(0, 0, 1));
    std::vector<glm::vec2> uv{{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}};
    // Four joint slots per vertex, flattened. Vertices 0 and 1 use joint 0, vertices 2 and 3 name
    // joints 0 and 1, and vertices 4 and 5 use joint 1.
    std::vector<std::uint16_t> joints{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                      0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Each row sums to 1. The middle row at y = 1 is split half and half between the joints, so
    // the column bends smoothly at the elbow.
    std::vector<glm::vec4> weights{{1, 0, 0, 0},       {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0},
                                   {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    // Two quads of two triangles each: vertices 0 to 3 form the lower one, 2 to 5 the upper. The
    // winding is counter-clockwise seen from +z, in line with the normals.
    std::vector<std::uint16_t> idx{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] =
        b.accessor(pos, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
    prim.attributes["NORMAL"] = b.accessor(nrm, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
    prim.attributes["TEXCOORD_0"] =
        b.accessor(uv, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT);
    prim.attributes["JOINTS_0"] =
        b.accessor(joints, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    prim.attributes["WEIGHTS_0"] =
        b.accessor(weights, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT);
    prim.indices = b.accessor(idx, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    prim.material = 0;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = "ArmMesh";
    mesh.primitives.push_back(prim);
    // A second primitive without material and with 32-bit indices and no normals.
    tinygltf::Primitive plain;
    std::vector<glm::vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
    std::vector<std::uint32_t> tri_idx{0, 1, 2};
    plain.attributes["POSITION"] =
        b.accessor(tri, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
    plain.indices = b.accessor(tri_idx, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    plain.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(plain);
    b.model.meshes.push_back(mesh);

    // Texture: 2x2 PNG, repeat + nearest.
    auto png =
        png_bytes(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    tinygltf::Image image;
    // The image lives in the shared buffer rather than in a file, which is why it needs an
    // explicit MIME type.
    image.bufferView = b.view(png.data(), png.size());
    image.mimeType = "image/png";
    b.model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    b.model.samplers.push_back(sampler);
    tinygltf::Texture tex;
    tex.source = 0;
    tex.sampler = 0;
    b.model.textures.push_back(tex);
    tinygltf::Material mat;
    mat.name = "Red";
    mat.pbrMetallicRoughness.baseColorFactor = {1.0, 0.0, 0.0, 0.5};
    mat.pbrMetallicRoughness.baseColorTexture.index = 0;
    mat.pbrMetallicRoughness.metallicFactor = 0.25;
    mat.pbrMetallicRoughness.roughnessFactor = 0.75;
    mat.alphaMode = "BLEND";
    mat.doubleSided = true;
    mat.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    b.model.materials.push_back(mat);
    b.model.extensionsUsed.push_back("KHR_materials_unlit");

    // These four calls fix the node indices 0 to 3 that the child lists, the skin, the channels
    // and the scenes below use as literals. Reordering them breaks all of those.
    b.node("Armature", {1, 3});
    b.node("Shoulder", {2});
    b.node("Elbow", {}, {0, 1, 0});
    int arm = b.node("Arm");
    b.model.nodes[std::size_t(arm)].mesh = 0;
    b.model.nodes[std::size_t(arm)].skin = 0;

    tinygltf::Skin skin;
    // JOINTS_0 values are positions in this list, not node indices: joint 0 is node 1 and joint 1
    // is node 2.
    skin.joints = {1, 2};
    // Each matrix undoes its joint's rest position. The shoulder rests at the origin, so identity;
    // the elbow rests at y = 1, so a shift by -1.
    std::vector<glm::mat4> ibm{glm::mat4(1.0f),
                               glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))};
    skin.inverseBindMatrices = b.accessor(ibm, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT);
    b.model.skins.push_back(skin);

    tinygltf::Animation bend;
    bend.name = "Bend";
    // A turn by 90 degrees uses the sine and cosine of the half angle, 45 degrees, both about
    // 0.7071. Quaternions are stored x, y, z, w, so (0, 0, s, s) is the turn about z.
    float s = std::sqrt(0.5f);
    std::vector<glm::vec4> rot{{0, 0, 0, 1}, {0, 0, s, s}};
    b.channel(bend, 2, "rotation", {0.0f, 1.0f},
              b.accessor(rot, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT), "LINEAR");
    // With STEP a value holds until the next key, so at 0.75 s the shoulder is still at z = 1.
    std::vector<glm::vec3> steps{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    b.channel(bend, 1, "translation", {0.0f, 0.5f, 1.0f},
              b.accessor(steps, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT), "STEP");
    b.model.animations.push_back(bend);

    tinygltf::Animation lift;
    lift.name = "Lift";
    // Cubic spline: (in-tangent, value, out-tangent) per key.
    std::vector<glm::vec3> cubic{{9, 9, 9}, {0, 0, 0}, {9, 9, 9}, {9, 9, 9}, {0, 4, 0}, {9, 9, 9}};
    // Two keys need six values here. The tangents are all 9, unlike either key value, so a reader
    // that mistakes a tangent for a value gives a visibly different result.
    b.channel(lift, 0, "translation", {0.0f, 2.0f},
              b.accessor(cubic, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT), "CUBICSPLINE");
    b.model.animations.push_back(lift);

    tinygltf::Scene scene0;
    scene0.name = "Main";
    scene0.nodes = {0};
    tinygltf::Scene scene1;
    scene1.name = "JustArm";
    scene1.nodes = {3};
    b.model.scenes = {scene0, scene1};
    b.model.defaultScene = 0;
    // The model is a member of a local, which a plain return would copy, so the move is spelled
    // out.
    return std::move(b.model);
}

// Writes `model` as a GLB file and returns its bytes.
inline std::vector<std::uint8_t> glb_bytes(const tinygltf::Model& model) {
    tinygltf::TinyGLTF writer;
    std::stringstream out;
    // The flags turn off pretty printing and select the binary container, so the stream holds raw
    // GLB bytes, zeros included.
    writer.WriteGltfSceneToStream(&model, out, false, true);
    std::string s = out.str();
    return {s.begin(), s.end()};
}

// Writes `model` as a GLB file at `path`, creating its folders.
inline void write_glb(const std::filesystem::path& path, const tinygltf::Model& model) {
    std::filesystem::create_directories(path.parent_path());
    const auto glb = glb_bytes(model);
    // The stream is a temporary that closes at the end of this statement, so the file is flushed
    // before the function returns. Binary mode keeps newline bytes from being translated.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
}

} // namespace fixture
