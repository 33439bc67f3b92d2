/*
 * Turns a model description into a tinygltf model in memory and saves it as binary glTF.
 * Materials, meshes, nodes, skins and animations are converted list by list in their given order,
 * because the indices that link them are copied over unchanged. Vertex, index, matrix and key data
 * pass through one BufferPacker into buffer 0, and the accessor index it returns is what
 * primitives, skins and samplers store. The packer has to exist before the first mesh is packed,
 * since its constructor creates that buffer.
 */
#include "gltf_writer.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace assetgen {

// Takes the latest final key over the channels, so each channel's times must be ascending.
// Channels ending at 0.8 and 1.2 give 1.2; no channels, or only empty ones, give 0.
float animation_duration(const AnimationDesc& anim) {
    float end = 0.0f;
    for (const ChannelDesc& c : anim.channels)
        if (!c.times.empty()) end = std::max(end, c.times.back());
    return end;
}

namespace {

// glTF colour factors are linear; designs are picked in sRGB.
double srgb_to_linear(float c) {
    // The sRGB curve is a straight line near black and a power curve above it: 0.5 becomes about
    // 0.214.
    return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Appends bytes into the single buffer as one view; keeps every view 4-byte aligned.
class BufferPacker {
public:
    // Views are hard-wired to buffer 0, so the model must have no buffers yet. Only a reference is
    // kept, so the model must outlive the packer.
    explicit BufferPacker(tinygltf::Model& m) : model_(m) { model_.buffers.emplace_back(); }

    // Adds a buffer view over data and returns its index.
    int view(const void* data, std::size_t size, int target) {
        // Padding goes in before the new data, not after the old. Three 16-bit indices fill 6
        // bytes, so a following float view starts at offset 8, as float components require.
        auto& bytes = model_.buffers[0].data;
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = bytes.size();
        v.byteLength = size;
        // Callers pass 0 for data that is neither a vertex attribute nor an index list, such as
        // key times and matrices.
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
        model_.bufferViews.push_back(v);
        return static_cast<int>(model_.bufferViews.size() - 1);
    }

    // Adds a float accessor of n-component elements; min/max when asked.
    int floats(const std::vector<float>& data, int type, int comps, bool bounds, int target) {
        tinygltf::Accessor a;
        a.bufferView = view(data.data(), data.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        // Counts elements, not floats: 24 floats of 3 components are 8 elements. The data length
        // must be a multiple of comps.
        a.count = data.size() / static_cast<std::size_t>(comps);
        if (bounds) {
            // Starting from the opposite extremes lets the first element replace both bounds.
            // lowest() is needed because min() of a floating type is the smallest positive value,
            // which would hide negative maxima.
            a.minValues.assign(comps, std::numeric_limits<double>::max());
            a.maxValues.assign(comps, std::numeric_limits<double>::lowest());
            for (std::size_t i = 0; i < data.size(); ++i) {
                const auto c = i % static_cast<std::size_t>(comps);
                a.minValues[c] = std::min(a.minValues[c], static_cast<double>(data[i]));
                a.maxValues[c] = std::max(a.maxValues[c], static_cast<double>(data[i]));
            }
        }
        model_.accessors.push_back(a);
        return static_cast<int>(model_.accessors.size() - 1);
    }

    // Adds an integer accessor (unsigned byte/short/int components).
    int ints(const void* data, std::size_t bytes, int component, int type, std::size_t count,
             int target) {
        // The byte size and element count are taken as passed; the two must agree with the
        // component and type, since no stride is stored.
        tinygltf::Accessor a;
        a.bufferView = view(data, bytes, target);
        a.componentType = component;
        a.type = type;
        a.count = count;
        model_.accessors.push_back(a);
        return static_cast<int>(model_.accessors.size() - 1);
    }

private:
    tinygltf::Model& model_;
};

// Splits the vertex records into one tightly packed array per attribute, each with its own view.
// Array order follows p.vertices, so the indices stay valid as they are.
tinygltf::Primitive pack_primitive(BufferPacker& pack, const PrimitiveDesc& p, bool skinned) {
    std::vector<float> pos, nrm, uv, wgt;
    std::vector<std::uint8_t> jnt;
    for (const Vertex& v : p.vertices) {
        pos.insert(pos.end(), {v.pos.x, v.pos.y, v.pos.z});
        // A normal of length zero cannot be normalised, so each vertex needs a real direction
        // here.
        const glm::vec3 n = glm::normalize(v.normal);
        nrm.insert(nrm.end(), {n.x, n.y, n.z});
        uv.insert(uv.end(), {v.uv.x, v.uv.y});
        if (skinned) {
            jnt.insert(jnt.end(), v.joints.begin(), v.joints.end());
            // Scales the weights to add up to 1, as glTF expects: 2, 1, 1, 0 becomes 0.5, 0.25,
            // 0.25, 0. The sum must not be zero.
            const float sum = v.weights.x + v.weights.y + v.weights.z + v.weights.w;
            const glm::vec4 w = v.weights / sum;
            wgt.insert(wgt.end(), {w.x, w.y, w.z, w.w});
        }
    }
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = p.material;
    const int array = TINYGLTF_TARGET_ARRAY_BUFFER;
    // glTF requires min and max on positions; the other attributes do without them.
    prim.attributes["POSITION"] = pack.floats(pos, TINYGLTF_TYPE_VEC3, 3, true, array);
    prim.attributes["NORMAL"] = pack.floats(nrm, TINYGLTF_TYPE_VEC3, 3, false, array);
    // Characters carry no textures; the props keep UVs for the merged meshes.
    if (!skinned)
        prim.attributes["TEXCOORD_0"] = pack.floats(uv, TINYGLTF_TYPE_VEC2, 2, false, array);
    if (skinned) {
        prim.attributes["JOINTS_0"] =
            pack.ints(jnt.data(), jnt.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                      TINYGLTF_TYPE_VEC4, p.vertices.size(), array);
        prim.attributes["WEIGHTS_0"] = pack.floats(wgt, TINYGLTF_TYPE_VEC4, 4, false, array);
    }
    const int elements = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    // With 65535 vertices the highest index is 65534, which still fits 16 bits. One more vertex
    // would need index 65535, which glTF reserves as the restart value, so 32-bit indices take
    // over.
    if (p.vertices.size() <= 0xFFFF) {
        std::vector<std::uint16_t> idx(p.indices.begin(), p.indices.end());
        prim.indices = pack.ints(idx.data(), idx.size() * 2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                 TINYGLTF_TYPE_SCALAR, idx.size(), elements);
    } else {
        prim.indices =
            pack.ints(p.indices.data(), p.indices.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                      TINYGLTF_TYPE_SCALAR, p.indices.size(), elements);
    }
    return prim;
}

// Leaves out any part of the transform that equals the glTF default, so an unmoved node carries no
// transform fields.
tinygltf::Node pack_node(const NodeDesc& n) {
    tinygltf::Node out;
    out.name = n.name;
    out.mesh = n.mesh;
    out.skin = n.skin;
    out.children = n.children;
    if (n.translation != glm::vec3(0.0f))
        out.translation = {n.translation.x, n.translation.y, n.translation.z};
    const glm::quat q = glm::normalize(n.rotation);
    // glm's constructor takes w first while glTF stores x, y, z, w, hence the different order on
    // the two sides.
    if (q != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) out.rotation = {q.x, q.y, q.z, q.w};
    if (n.scale != glm::vec3(1.0f)) out.scale = {n.scale.x, n.scale.y, n.scale.z};
    return out;
}

void pack_animation(BufferPacker& pack, tinygltf::Model& m, const AnimationDesc& a) {
    tinygltf::Animation anim;
    anim.name = a.name;
    // The key is the list of times itself, compared by value. Two channels keyed at 0, 0.5 and 1
    // share one input accessor, but only within this animation.
    std::map<std::vector<float>, int> inputs; // clips key many bones on the same times
    for (const ChannelDesc& c : a.channels) {
        auto found = inputs.find(c.times);
        int input = 0;
        if (found == inputs.end()) {
            // Bounds are requested because glTF requires min and max on sampler input times.
            input = pack.floats(c.times, TINYGLTF_TYPE_SCALAR, 1, true, 0);
            inputs.emplace(c.times, input);
        } else {
            input = found->second;
        }
        std::vector<float> values;
        if (c.path == ChannelPath::Rotation) {
            glm::quat prev(1.0f, 0.0f, 0.0f, 0.0f);
            for (std::size_t i = 0; i < c.rotations.size(); ++i) {
                glm::quat q = glm::normalize(c.rotations[i]);
                // Keep neighbours in one hemisphere so linear keys take the short way.
                if (i > 0 && glm::dot(prev, q) < 0.0f) q = -q;
                // Stores the key after any sign flip, so the correction carries on: q, -q, q is
                // written as q, q, q.
                prev = q;
                values.insert(values.end(), {q.x, q.y, q.z, q.w});
            }
        } else {
            for (const glm::vec3& t : c.translations)
                values.insert(values.end(), {t.x, t.y, t.z});
        }
        const bool rot = c.path == ChannelPath::Rotation;
        tinygltf::AnimationSampler s;
        s.input = input;
        // A linear sampler needs one value per key time, so the rotations or translations must be
        // as many as c.times.
        s.output = pack.floats(values, rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, rot ? 4 : 3,
                               false, 0);
        s.interpolation = "LINEAR";
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel ch;
        ch.sampler = static_cast<int>(anim.samplers.size() - 1);
        ch.target_node = c.node;
        ch.target_path = rot ? "rotation" : "translation";
        anim.channels.push_back(ch);
    }
    m.animations.push_back(anim);
}

} // namespace

tinygltf::Model to_gltf(const ModelDesc& desc) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "BrimlowGame assetgen";
    BufferPacker pack(m);

    for (const MaterialDesc& md : desc.materials) {
        tinygltf::Material mat;
        mat.name = md.name;
        // Alpha is coverage rather than colour, so it skips the curve.
        mat.pbrMetallicRoughness.baseColorFactor = {srgb_to_linear(md.srgb.r),
                                                    srgb_to_linear(md.srgb.g),
                                                    srgb_to_linear(md.srgb.b), md.srgb.a};
        mat.pbrMetallicRoughness.metallicFactor = md.metallic;
        mat.pbrMetallicRoughness.roughnessFactor = md.roughness;
        mat.doubleSided = md.double_sided;
        m.materials.push_back(mat);
    }
    for (const MeshDesc& md : desc.meshes) {
        tinygltf::Mesh mesh;
        mesh.name = md.name;
        for (const PrimitiveDesc& p : md.primitives)
            if (!p.indices.empty()) mesh.primitives.push_back(pack_primitive(pack, p, md.skinned));
        // The mesh is added even when its primitives were skipped for having no indices, so that
        // node mesh indices keep pointing at the right entry.
        m.meshes.push_back(mesh);
    }
    for (const NodeDesc& n : desc.nodes)
        m.nodes.push_back(pack_node(n));
    for (const SkinDesc& s : desc.skins) {
        tinygltf::Skin skin;
        skin.name = s.name;
        skin.skeleton = s.skeleton;
        skin.joints = s.joints;
        // glm indexes the column first, and glTF matrices are column-major, so column by column is
        // the stored order. There must be one matrix per joint, in the order of s.joints.
        std::vector<float> mats;
        for (const glm::mat4& ib : s.inverse_bind)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    mats.push_back(ib[c][r]);
        skin.inverseBindMatrices = pack.floats(mats, TINYGLTF_TYPE_MAT4, 16, false, 0);
        m.skins.push_back(skin);
    }
    for (const AnimationDesc& a : desc.animations)
        pack_animation(pack, m, a);

    tinygltf::Scene scene;
    scene.name = desc.name;
    scene.nodes = desc.scene_roots;
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    return m;
}

Status write_glb(const ModelDesc& desc, const std::string& path) {
    tinygltf::Model m = to_gltf(desc);
    tinygltf::TinyGLTF gltf;
    // The flags mean, in order: embed images, embed buffers, no pretty printing, binary container.
    if (!gltf.WriteGltfSceneToFile(&m, path, true, true, false, true))
        return {false, "could not write " + path};
    return {};
}

} // namespace assetgen
