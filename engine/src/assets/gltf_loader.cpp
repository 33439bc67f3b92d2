/*
 * Turns glTF data, JSON or binary, into engine assets in two stages. parse_gltf lets tinygltf read
 * the bytes, then checks and converts the model into a ParsedGltf whose parts refer to each other
 * by index; it touches no asset store. commit_gltf then moves those parts into the stores and
 * replaces the indices with handles, going from images to materials to meshes to nodes because
 * each step uses handles from earlier ones. It does not repeat the range checks, so it relies on
 * receiving what parse_gltf produced. The conversion helpers that can fail return false and fill
 * err, which parse_gltf turns into a failed result.
 */
#include "engine/assets/gltf_loader.hpp"
#include "engine/platform/utf8_path.hpp"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image.h>
#include <tiny_gltf.h>

namespace engine {
namespace {

using Model = tinygltf::Model;

// Reads accessor `index` as `count` elements of `n` floats each (integers widened, normalised
// ones mapped to [0, 1] or [-1, 1]). Fails on anything that would read outside the buffer.
bool read_floats(const Model& m, int index, int want_components, std::vector<float>& out,
                 std::size_t& count, std::string& err) {
    if (index < 0 || std::size_t(index) >= m.accessors.size()) {
        err = "accessor index out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[std::size_t(index)];
    int n = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
    int csize = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
    // want_components of 0 or less accepts whatever component count the accessor has; a positive
    // value must match exactly, so callers can index the result with a fixed step.
    if (n <= 0 || csize <= 0 || (want_components > 0 && n != want_components)) {
        err = "accessor of unexpected type";
        return false;
    }
    // Caps the count at 268,435,456 elements before the assign below allocates count * n floats
    // from a number taken from the file.
    if (a.count > (std::size_t(1) << 28)) {
        err = "accessor too large";
        return false;
    }
    count = a.count;
    out.assign(count * std::size_t(n), 0.0f);
    if (a.bufferView < 0) return true; // all zeros by definition
    if (std::size_t(a.bufferView) >= m.bufferViews.size()) {
        err = "buffer view index out of range";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[std::size_t(a.bufferView)];
    if (v.buffer < 0 || std::size_t(v.buffer) >= m.buffers.size()) {
        err = "buffer index out of range";
        return false;
    }
    const auto& data = m.buffers[std::size_t(v.buffer)].data;
    std::uint64_t elem = std::uint64_t(n) * std::uint64_t(csize);
    // A byteStride of 0 means the elements are tightly packed, so the step is the element size
    // itself.
    std::uint64_t stride = v.byteStride ? v.byteStride : elem;
    std::uint64_t view_end = std::uint64_t(v.byteOffset) + v.byteLength;
    // The last element needs only its own bytes, not a whole stride. Ten float vec3s (elem 12)
    // interleaved at stride 24 with byteOffset 0 need 24 * 9 + 12 = 228 bytes, not 240. An empty
    // accessor needs none.
    std::uint64_t need = count ? std::uint64_t(a.byteOffset) + stride * (count - 1) + elem : 0;
    // The view must fit in the buffer and the accessor in the view. A stride below elem would make
    // neighbouring elements overlap, so it is refused as well.
    if (view_end > data.size() || need > v.byteLength || stride < elem) {
        err = "accessor reads past its buffer";
        return false;
    }
    const std::uint8_t* base = data.data() + v.byteOffset + a.byteOffset;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = base + i * stride;
        for (int c = 0; c < n; ++c) {
            const std::uint8_t* q = p + c * csize;
            float f = 0.0f;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Buffer data need not be aligned for the component type, so multi-byte values are
                // copied out with memcpy instead of being read through a cast pointer.
                std::memcpy(&f, q, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                f = a.normalized ? *q / 255.0f : *q;
                break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto s = std::int8_t(*q);
                // Signed ranges have one more negative step than positive: -128 / 127 is about
                // -1.008, so the result is clamped to -1. The 16-bit case below does the same for
                // -32768.
                f = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, q, 2);
                f = a.normalized ? s / 65535.0f : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, q, 2);
                f = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t s;
                std::memcpy(&s, q, 4);
                // Rounds above 16,777,216, where a float no longer holds every integer.
                // read_indices therefore reads 32-bit values again from the raw bytes.
                f = float(s);
                break;
            }
            default:
                err = "unsupported component type";
                return false;
            }
            out[i * std::size_t(n) + std::size_t(c)] = f;
        }
    }
    return true;
}

// Reads an index accessor exactly (floats cannot hold every 32-bit index).
bool read_indices(const Model& m, int index, std::vector<std::uint32_t>& out, bool& wide,
                  std::string& err) {
    if (index < 0 || std::size_t(index) >= m.accessors.size()) {
        err = "index accessor out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[std::size_t(index)];
    // Also tells the caller which index width to store: true for 32-bit, false for 8-bit and
    // 16-bit sources.
    wide = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    if (a.type != TINYGLTF_TYPE_SCALAR ||
        (!wide && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)) {
        err = "index accessor of unexpected type";
        return false;
    }
    // 8-bit and 16-bit values are at most 65,535, which a float holds exactly, so the trip through
    // read_floats loses nothing.
    if (!wide) {
        std::vector<float> f;
        std::size_t count = 0;
        if (!read_floats(m, index, 1, f, count, err)) return false;
        out.assign(f.begin(), f.end());
        return true;
    }
    // 32-bit: same bounds rules, raw copy.
    std::vector<float> probe;
    std::size_t count = 0;
    // Called for its checks and the count; the floats in probe are not used. Once it succeeds, the
    // view and buffer indices below can be used without checking them again. Going through floats
    // would turn 16,777,217 into 16,777,216.
    if (!read_floats(m, index, 1, probe, count, err)) return false;
    out.assign(count, 0);
    // Without a buffer view the indices are all zero, as in read_floats, and the assign above has
    // already written them.
    if (a.bufferView < 0) return true;
    const tinygltf::BufferView& v = m.bufferViews[std::size_t(a.bufferView)];
    const auto& data = m.buffers[std::size_t(v.buffer)].data;
    // Must match the stride rule in read_floats, since the bounds were checked with that one; 4 is
    // the packed size of one 32-bit index.
    std::size_t stride = v.byteStride ? v.byteStride : 4;
    const std::uint8_t* base = data.data() + v.byteOffset + a.byteOffset;
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&out[i], base + i * stride, 4);
    return true;
}

// Regroups a flat array from read_floats, where stride is the number of floats per element and f
// must hold count * stride of them. Copies the smaller of N and stride components, so a
// three-float colour can fill a vec4; the caller then has to set the fourth itself.
template <class V, int N>
std::vector<V> to_vectors(const std::vector<float>& f, std::size_t count, int stride) {
    std::vector<V> out(count);
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < N && c < stride; ++c)
            out[i][c] = f[i * std::size_t(stride) + std::size_t(c)];
    return out;
}

// Standard sRGB encoding: a straight line near black and a power curve above it, so 0.5 becomes
// about 0.735. Negative input takes the linear branch and never reaches pow. Values above 1 are
// not clamped.
float linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// glTF colour factors are linear, so red, green and blue are encoded while alpha is passed through
// unchanged. Missing components read as 1, or alpha_default for the fourth, so an empty array
// gives white.
Color color_from_linear(const std::vector<double>& f, float alpha_default) {
    auto at = [&](std::size_t i, float d) { return i < f.size() ? float(f[i]) : d; };
    return {linear_to_srgb(at(0, 1.0f)), linear_to_srgb(at(1, 1.0f)), linear_to_srgb(at(2, 1.0f)),
            at(3, alpha_default)};
}

AddressMode address_mode(int wrap) {
    switch (wrap) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE:
        return AddressMode::ClampToEdge;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT:
        return AddressMode::MirrorRepeat;
    // Covers REPEAT and also unrecognised values, which fall back to repeating.
    default:
        return AddressMode::Repeat;
    }
}

ImageSampler convert_sampler(const tinygltf::Sampler& s) {
    ImageSampler out;
    out.address_u = address_mode(s.wrapS);
    out.address_v = address_mode(s.wrapT);
    // An unset filter is not NEAREST, so it ends up as Linear.
    out.mag_filter =
        s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST ? FilterMode::Nearest : FilterMode::Linear;
    // glTF packs the minification filter and the mipmap filter into one value, which is split
    // here. Each case writes only the Nearest parts; anything not assigned keeps the default of
    // ImageSampler, and so do both filters for LINEAR, LINEAR_MIPMAP_LINEAR and unset values.
    switch (s.minFilter) {
    case TINYGLTF_TEXTURE_FILTER_NEAREST:
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
        out.min_filter = FilterMode::Nearest;
        out.mipmap_filter = FilterMode::Nearest;
        break;
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
        out.min_filter = FilterMode::Nearest;
        break;
    case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST:
        out.mipmap_filter = FilterMode::Nearest;
        break;
    default:
        break;
    }
    return out;
}

// Decodes embedded images ourselves so every texture arrives as 8-bit RGBA.
bool load_image_rgba8(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, comp = 0;
    // The last argument makes stb_image expand or reduce the pixels to four channels. comp
    // receives the channel count of the source, which is why the fields below store 4 instead of
    // comp.
    stbi_uc* px = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
    if (!px) {
        // Appends, so that messages already collected in err are kept.
        if (err) *err += "cannot decode embedded image; ";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // tinygltf gets its own copy of the pixels, so the stb_image buffer can be freed right after.
    image->image.assign(px, px + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

Transform node_transform(const tinygltf::Node& n) {
    // A full matrix takes precedence over separate translation, rotation and scale. Its 16 values
    // are column-major, the same as glm's memory layout, so they are copied in order.
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = float(n.matrix[std::size_t(i)]);
        return Transform::from_matrix(m);
    }
    Transform t;
    if (n.translation.size() == 3)
        t.translation = {n.translation[0], n.translation[1], n.translation[2]};
    // glTF stores quaternions as x, y, z, w while this glm constructor takes w first, hence index
    // 3 in front: [0, 0, 0, 1] becomes quat(1, 0, 0, 0), the identity. Properties that are absent
    // keep the defaults of Transform.
    if (n.rotation.size() == 4)
        t.rotation = glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                              float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) t.scale = {n.scale[0], n.scale[1], n.scale[2]};
    return t;
}

bool convert_primitive(const Model& m, const tinygltf::Primitive& p, ParsedPrimitive& out,
                       std::string& err) {
    // Looks up the accessor index of an attribute; -1 means that the primitive does not have it.
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    Mesh& mesh = out.mesh;
    std::vector<float> f;
    std::size_t n = 0, count = 0;
    if (attr("POSITION") < 0) {
        err = "primitive without positions";
        return false;
    }
    // n becomes the vertex count that the other attributes and the index values are checked
    // against, so positions have to be read first.
    if (!read_floats(m, attr("POSITION"), 3, f, n, err)) return false;
    mesh.positions = to_vectors<glm::vec3, 3>(f, n, 3);
    // Reads one attribute into dst through conv. A missing attribute counts as success and leaves
    // dst untouched. A comps of 0 means three or four components, decided by the accessor, as
    // COLOR_0 may be RGB or RGBA. The lambda reuses f and count, so conv must return its own data.
    auto optional_attr = [&](const char* name, int comps, auto& dst, auto conv) {
        int idx = attr(name);
        if (idx < 0) return true;
        int c = comps;
        if (c == 0) {
            if (std::size_t(idx) >= m.accessors.size()) {
                err = "accessor index out of range";
                return false;
            }
            // The accessor has to be looked at before read_floats runs, because its type decides
            // c; that is why the index is range-checked separately above.
            c = tinygltf::GetNumComponentsInType(std::uint32_t(m.accessors[std::size_t(idx)].type));
            if (c != 3 && c != 4) {
                err = std::string(name) + " of unexpected type";
                return false;
            }
        }
        if (!read_floats(m, idx, c, f, count, err)) return false;
        // Attributes are parallel arrays indexed by vertex, so a shorter or longer one cannot be
        // matched to the positions.
        if (count != n) {
            err = std::string(name) + " count differs from positions";
            return false;
        }
        dst = conv(f, count, c);
        return true;
    };
    auto vec3s = [](const std::vector<float>& v, std::size_t c, int s) {
        return to_vectors<glm::vec3, 3>(v, c, s);
    };
    auto vec2s = [](const std::vector<float>& v, std::size_t c, int s) {
        return to_vectors<glm::vec2, 2>(v, c, s);
    };
    auto vec4s = [](const std::vector<float>& v, std::size_t c, int s) {
        auto out = to_vectors<glm::vec4, 4>(v, c, s);
        // RGB colours have no alpha, so they are made opaque here. Weights also use this
        // converter, but have four components and skip the step.
        if (s == 3)
            for (auto& x : out)
                x.w = 1.0f;
        return out;
    };
    auto joints = [](const std::vector<float>& v, std::size_t c, int) {
        std::vector<glm::u16vec4> out(c);
        // Joint numbers come through read_floats as floats; values up to 65,535 are exact there,
        // so the cast back to 16 bits restores them.
        for (std::size_t i = 0; i < c; ++i)
            for (int k = 0; k < 4; ++k)
                out[i][k] = std::uint16_t(v[i * 4 + std::size_t(k)]);
        return out;
    };
    if (!optional_attr("NORMAL", 3, mesh.normals, vec3s)) return false;
    if (!optional_attr("TEXCOORD_0", 2, mesh.uv0, vec2s)) return false;
    if (!optional_attr("COLOR_0", 0, mesh.colors, vec4s)) return false;
    if (!optional_attr("JOINTS_0", 4, mesh.joints, joints)) return false;
    if (!optional_attr("WEIGHTS_0", 4, mesh.weights, vec4s)) return false;
    if (p.indices >= 0) {
        std::vector<std::uint32_t> idx;
        bool wide = false;
        if (!read_indices(m, p.indices, idx, wide, err)) return false;
        // An index equal to n is already past the last vertex: with 24 vertices the valid range is
        // 0 to 23.
        for (auto i : idx)
            if (i >= n) {
                err = "vertex index out of range";
                return false;
            }
        // Keeps the width class of the file: 32-bit sources stay 32-bit, while 8-bit ones are
        // widened to 16. A primitive without an index accessor leaves mesh.indices as it was
        // constructed.
        if (wide)
            mesh.indices = Indices32(idx.begin(), idx.end());
        else
            mesh.indices = Indices16(idx.begin(), idx.end());
    }
    if (p.material >= 0) {
        if (std::size_t(p.material) >= m.materials.size()) {
            err = "material index out of range";
            return false;
        }
        out.material = std::uint32_t(p.material);
    }
    return true;
}

ParsedMaterial convert_material(const Model& m, const tinygltf::Material& mat) {
    ParsedMaterial out;
    StandardMaterial& s = out.material;
    const auto& pbr = mat.pbrMetallicRoughness;
    s.base_color = color_from_linear(pbr.baseColorFactor, 1.0f);
    // Only an index within m.textures is stored. parse_gltf creates one image per texture in the
    // same order, so commit_gltf can use the number directly on its image handles.
    if (pbr.baseColorTexture.index >= 0 &&
        std::size_t(pbr.baseColorTexture.index) < m.textures.size())
        out.base_color_texture = std::uint32_t(pbr.baseColorTexture.index);
    s.metallic = float(pbr.metallicFactor);
    s.perceptual_roughness = float(pbr.roughnessFactor);
    s.emissive = color_from_linear(mat.emissiveFactor, 1.0f);
    // color_from_linear fills gaps with 1, so a missing emissive factor would make the material
    // glow white; black is the right default here.
    if (mat.emissiveFactor.size() < 3) s.emissive = Color::black();
    s.double_sided = mat.doubleSided;
    // Other values, OPAQUE included, keep the default mode of StandardMaterial.
    if (mat.alphaMode == "BLEND")
        s.alpha_mode = AlphaMode::Blend;
    else if (mat.alphaMode == "MASK")
        s.alpha_mode = AlphaMode::Mask;
    s.alpha_cutoff = float(mat.alphaCutoff);
    // The presence of the extension is what counts; its contents are not read.
    s.unlit = mat.extensions.count("KHR_materials_unlit") != 0;
    return out;
}

// Converts the translation, rotation and scale channels of one animation. parents and nodes must
// already be complete and free of cycles, since each channel also records the name path to its
// target. roots collects the topmost node of each channel and may hold duplicates.
bool convert_animation(const Model& m, const tinygltf::Animation& anim, std::size_t index,
                       const std::vector<int>& parents, const std::vector<ParsedNode>& nodes,
                       AnimationClip& clip, std::vector<std::uint32_t>& roots, std::string& err) {
    clip.name = anim.name.empty() ? "Animation" + std::to_string(index) : anim.name;
    for (const auto& ch : anim.channels) {
        AnimationChannel out;
        if (ch.target_path == "translation")
            out.property = ChannelProperty::Translation;
        else if (ch.target_path == "rotation")
            out.property = ChannelProperty::Rotation;
        else if (ch.target_path == "scale")
            out.property = ChannelProperty::Scale;
        else
            continue; // morph weights are not animated
        if (ch.target_node < 0 || std::size_t(ch.target_node) >= nodes.size() || ch.sampler < 0 ||
            std::size_t(ch.sampler) >= anim.samplers.size()) {
            err = "animation channel out of range";
            return false;
        }
        const auto& s = anim.samplers[std::size_t(ch.sampler)];
        std::vector<float> f;
        std::size_t keys = 0, values = 0;
        if (!read_floats(m, s.input, 1, f, keys, err)) return false;
        out.times = f;
        // Equal neighbouring times are allowed. The negated comparison also fails when one of the
        // two is NaN, which a plain less-than test would let through.
        for (std::size_t i = 1; i < keys; ++i)
            if (!(out.times[i] >= out.times[i - 1])) {
                err = "animation key times not ascending";
                return false;
            }
        int comps = out.property == ChannelProperty::Rotation ? 4 : 3;
        if (!read_floats(m, s.output, comps, f, values, err)) return false;
        bool cubic = s.interpolation == "CUBICSPLINE";
        // Cubic splines store three values per key, so 5 keys need 15 values; the other modes need
        // exactly one value per key.
        if (values != (cubic ? keys * 3 : keys)) {
            err = "animation key and value counts differ";
            return false;
        }
        // Cubic channels are played back as Linear between their key values, with the tangents
        // dropped.
        out.interpolation = s.interpolation == "STEP" ? Interpolation::Step : Interpolation::Linear;
        out.values.resize(keys);
        for (std::size_t k = 0; k < keys; ++k) {
            // For key 2 of a cubic channel this gives element 7: elements 6 and 8 are its
            // tangents.
            std::size_t src = cubic ? 3 * k + 1 : k; // cubic keys: in-tangent, value, out-tangent
            glm::vec4 v(0.0f);
            for (int c = 0; c < comps; ++c)
                v[c] = f[src * std::size_t(comps) + std::size_t(c)];
            // A zero quaternion has no direction and dividing by its length would give NaN, so it
            // is left as it is.
            if (out.property == ChannelProperty::Rotation && glm::length(v) > 0.0f)
                v = glm::normalize(v);
            out.values[k] = v;
        }
        // Name path from the topmost ancestor down to the target.
        std::uint32_t target = std::uint32_t(ch.target_node);
        out.target_node = target;
        std::vector<std::string> path;
        int at = int(target);
        // Climbs from the target to its root, collecting names from the bottom up, then reverses
        // them. For Hips > Spine > Hand the order gathered is Hand, Spine, Hips. The break leaves
        // at on the root itself, which is what goes into roots; guard bounds the climb.
        for (std::size_t guard = 0; at >= 0 && guard <= nodes.size(); ++guard) {
            path.push_back(nodes[std::size_t(at)].name);
            if (parents[std::size_t(at)] < 0) break;
            at = parents[std::size_t(at)];
        }
        roots.push_back(std::uint32_t(at));
        std::reverse(path.begin(), path.end());
        out.target_path = std::move(path);
        clip.channels.push_back(std::move(out));
    }
    // Has to come after the loop, since the duration is worked out from the finished channels.
    clip.duration = clip_duration(clip);
    return true;
}

} // namespace

LoadResult<ParsedGltf> parse_gltf(std::span<const std::uint8_t> bytes,
                                  const std::filesystem::path& base_dir) {
    using R = LoadResult<ParsedGltf>;
    // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the
    // casts below.
    if (bytes.size() > std::size_t(UINT_MAX)) return R::fail("file too large");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(load_image_rgba8, nullptr);
    Model m;
    std::string err, warn;
    // Binary glTF starts with these four bytes; everything else is tried as JSON. base_dir is
    // where relative paths to external buffers and images are resolved.
    bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    bool ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                                   unsigned(bytes.size()), path_to_utf8(base_dir))
                     : loader.LoadASCIIFromString(&m, &err, &warn,
                                                  reinterpret_cast<const char*>(bytes.data()),
                                                  unsigned(bytes.size()), path_to_utf8(base_dir));
    if (!ok) {
        if (err.empty()) err = "not a glTF file";
        // tinygltf ends its messages with newlines; replacing them keeps the error on one line.
        std::replace(err.begin(), err.end(), '\n', ' ');
        return R::fail(err);
    }

    ParsedGltf out;
    // Textures: one image per texture so that each keeps its own sampler.
    for (const auto& tex : m.textures) {
        if (tex.source < 0 || std::size_t(tex.source) >= m.images.size())
            return R::fail("texture without image");
        const auto& src = m.images[std::size_t(tex.source)];
        // Confirms the layout that load_image_rgba8 produces before the pixels are copied as
        // tightly packed RGBA.
        if (src.component != 4 || src.bits != 8 ||
            src.image.size() != std::size_t(src.width) * std::size_t(src.height) * 4)
            return R::fail("texture image not decoded");
        Image img;
        img.width = std::uint32_t(src.width);
        img.height = std::uint32_t(src.height);
        // Copied, not moved, because several textures may share the same source image.
        img.data = src.image;
        img.sampler.address_u = img.sampler.address_v = AddressMode::Repeat; // glTF's default
        if (tex.sampler >= 0 && std::size_t(tex.sampler) < m.samplers.size())
            img.sampler = convert_sampler(m.samplers[std::size_t(tex.sampler)]);
        out.textures.push_back(std::move(img));
    }
    for (const auto& mat : m.materials)
        out.materials.push_back(convert_material(m, mat));
    for (const auto& mesh : m.meshes) {
        ParsedMesh pm;
        pm.name = mesh.name;
        for (const auto& prim : mesh.primitives) {
            // A mode of -1 means unset, which glTF defines as triangles. Other modes are skipped,
            // but the mesh is still added, even if empty, so mesh indices keep matching the file.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
            ParsedPrimitive pp;
            if (!convert_primitive(m, prim, pp, err)) return R::fail(err);
            pm.primitives.push_back(std::move(pp));
        }
        out.meshes.push_back(std::move(pm));
    }

    // Nodes: the children lists must form a forest (one parent each, no cycles).
    std::vector<int> parents(m.nodes.size(), -1);
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const auto& n = m.nodes[i];
        ParsedNode pn;
        pn.name = n.name.empty() ? "node" + std::to_string(i) : n.name;
        pn.transform = node_transform(n);
        if (n.mesh >= 0) {
            if (std::size_t(n.mesh) >= m.meshes.size()) return R::fail("node mesh out of range");
            pn.mesh = std::uint32_t(n.mesh);
        }
        if (n.skin >= 0) {
            if (std::size_t(n.skin) >= m.skins.size()) return R::fail("node skin out of range");
            pn.skin = std::uint32_t(n.skin);
        }
        for (int c : n.children) {
            // A child that already has a parent is refused, which also catches a child listed
            // twice by the same node. Longer loops, such as A holding B and B holding A, pass this
            // test and are caught below.
            if (c < 0 || std::size_t(c) >= m.nodes.size() || parents[std::size_t(c)] >= 0 ||
                std::size_t(c) == i)
                return R::fail("node tree is not a tree");
            parents[std::size_t(c)] = int(i);
            pn.children.push_back(std::uint32_t(c));
        }
        out.nodes.push_back(std::move(pn));
    }
    for (std::size_t i = 0; i < parents.size(); ++i) {
        int at = int(i);
        // Climbs from every node to its root. Without a cycle that takes fewer steps than there
        // are nodes, so going beyond the node count proves a loop.
        for (std::size_t steps = 0; parents[std::size_t(at)] >= 0; ++steps) {
            if (steps > parents.size()) return R::fail("node tree has a cycle");
            at = parents[std::size_t(at)];
        }
    }

    for (const auto& skin : m.skins) {
        ParsedSkin ps;
        for (int j : skin.joints) {
            if (j < 0 || std::size_t(j) >= m.nodes.size())
                return R::fail("skin joint out of range");
            ps.joints.push_back(std::uint32_t(j));
        }
        // Identity matrices are the glTF default when a skin brings none. Starting from them keeps
        // the array as long as joints.
        ps.inverse_bind_matrices.assign(ps.joints.size(), glm::mat4(1.0f));
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> f;
            std::size_t count = 0;
            if (!read_floats(m, skin.inverseBindMatrices, 16, f, count, err)) return R::fail(err);
            // Extra matrices are tolerated and ignored; too few would leave joints without one.
            if (count < ps.joints.size()) return R::fail("too few inverse bind matrices");
            for (std::size_t j = 0; j < ps.joints.size(); ++j)
                ps.inverse_bind_matrices[j] = glm::make_mat4(&f[j * 16]);
        }
        out.skins.push_back(std::move(ps));
    }

    for (std::size_t i = 0; i < m.scenes.size(); ++i) {
        ParsedScene ps;
        ps.name = m.scenes[i].name;
        for (int r : m.scenes[i].nodes) {
            if (r < 0 || std::size_t(r) >= m.nodes.size())
                return R::fail("scene node out of range");
            ps.roots.push_back(std::uint32_t(r));
        }
        out.scenes.push_back(std::move(ps));
    }
    if (m.defaultScene >= 0 && std::size_t(m.defaultScene) < m.scenes.size())
        out.default_scene = std::uint32_t(m.defaultScene);

    // Animations come last because convert_animation needs the finished parents and the node names
    // in out.nodes, including the generated ones.
    for (std::size_t i = 0; i < m.animations.size(); ++i) {
        AnimationClip clip;
        std::vector<std::uint32_t> roots;
        if (!convert_animation(m, m.animations[i], i, parents, out.nodes, clip, roots, err))
            return R::fail(err);
        // Setting the flag twice changes nothing, so duplicate roots need no filtering.
        for (auto r : roots)
            out.nodes[r].animation_root = true;
        out.animations.push_back(std::move(clip));
    }
    return R::ok(std::move(out));
}

Scene build_scene(const ParsedGltf& file, std::uint32_t index,
                  const std::vector<std::vector<ScenePrimitive>>& mesh_primitives) {
    Scene scene;
    // An index past the last scene still gives a scene with all nodes and skins, only without a
    // name or roots.
    if (index < file.scenes.size()) {
        scene.name = file.scenes[index].name;
        scene.roots = file.scenes[index].roots;
    }
    // All nodes of the file are copied in file order, even those this scene does not reach, so
    // that roots, children and skin joints can stay plain indices.
    for (const auto& n : file.nodes) {
        SceneNode sn;
        sn.name = n.name;
        sn.transform = n.transform;
        sn.children = n.children;
        if (n.mesh && *n.mesh < mesh_primitives.size()) sn.primitives = mesh_primitives[*n.mesh];
        sn.skin = n.skin;
        sn.animation_root = n.animation_root;
        scene.nodes.push_back(std::move(sn));
    }
    for (const auto& s : file.skins)
        scene.skins.push_back(
            {s.joints, std::make_shared<const std::vector<glm::mat4>>(s.inverse_bind_matrices)});
    return scene;
}

Gltf commit_gltf(ParsedGltf file, const AssetStores& stores,
                 const std::map<std::uint32_t, Handle<Scene>>& scene_handles,
                 const std::map<std::uint32_t, Handle<AnimationClip>>& clip_handles) {
    Gltf g;
    for (auto& img : file.textures)
        g.images.push_back(stores.images->add(std::move(img)));
    for (auto& pm : file.materials) {
        // Works on a copy so that the texture index can be replaced by the handle of the image
        // just added.
        StandardMaterial mat = pm.material;
        if (pm.base_color_texture) mat.base_color_texture = g.images[*pm.base_color_texture];
        g.materials.push_back(stores.materials->add(mat));
    }
    std::vector<std::vector<ScenePrimitive>> mesh_primitives;
    for (auto& pm : file.meshes) {
        GltfMesh gm;
        gm.name = pm.name;
        std::vector<ScenePrimitive> prims;
        for (auto& pp : pm.primitives) {
            GltfPrimitive prim;
            prim.mesh = stores.meshes->add(std::move(pp.mesh));
            if (pp.material) prim.material = g.materials[*pp.material];
            gm.primitives.push_back(prim);
            // The same handles are kept twice: in the GltfMesh asset and, by mesh index, for
            // build_scene.
            prims.push_back({prim.mesh, prim.material});
        }
        mesh_primitives.push_back(std::move(prims));
        g.meshes.push_back(stores.gltf_meshes->add(std::move(gm)));
    }
    // Node handles first, so that children can name nodes that come later in the file.
    for (std::size_t i = 0; i < file.nodes.size(); ++i)
        g.nodes.push_back(stores.gltf_nodes->reserve());
    for (std::size_t i = 0; i < file.nodes.size(); ++i) {
        const auto& pn = file.nodes[i];
        GltfNode node;
        node.name = pn.name;
        node.transform = pn.transform;
        if (pn.mesh) node.mesh = g.meshes[*pn.mesh];
        for (auto c : pn.children)
            node.children.push_back(g.nodes[c]);
        if (pn.skin) {
            GltfSkin skin;
            // Joints may lie anywhere in the node list; their handles exist already thanks to the
            // reserve loop above.
            for (auto j : file.skins[*pn.skin].joints)
                skin.joints.push_back(g.nodes[j]);
            skin.inverse_bind_matrices = file.skins[*pn.skin].inverse_bind_matrices;
            node.skin = std::move(skin);
        }
        stores.gltf_nodes->insert(g.nodes[i], std::move(node));
    }
    for (std::uint32_t i = 0; i < file.scenes.size(); ++i) {
        // A handle the caller already gave out for this scene index is filled in, so its holders
        // see the loaded scene; otherwise a new one is reserved. Clips below work the same way.
        auto it = scene_handles.find(i);
        Handle<Scene> h = it != scene_handles.end() ? it->second : stores.scenes->reserve();
        // build_scene still reads file.nodes and file.skins, so the loops above must copy from
        // them and not move.
        stores.scenes->insert(h, build_scene(file, i, mesh_primitives));
        g.scenes.push_back(h);
    }
    if (file.default_scene) g.default_scene = g.scenes[*file.default_scene];
    for (std::uint32_t i = 0; i < file.animations.size(); ++i) {
        auto it = clip_handles.find(i);
        Handle<AnimationClip> h = it != clip_handles.end() ? it->second : stores.clips->reserve();
        stores.clips->insert(h, std::move(file.animations[i]));
        g.animations.push_back(h);
    }
    return g;
}

} // namespace engine
