/*
 * Turns a glTF model into a picture on the CPU in two independent stages. pose_scene takes node
 * transforms, optionally replaces some with sampled animation values, walks the hierarchy to get
 * world matrices, then skins or places each mesh vertex and returns a flat triangle list. The
 * accessor readers supply its raw data. render projects that list, culls back faces, and shades
 * the nearest surface at each pixel, while bounds measures the same list for framing and size
 * checks. Nothing is kept between calls.
 */
#include "model_preview.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace assetgen::test {

// Copies bytes without converting them, so the accessor must hold 32-bit floats and comps must
// match its element type. Callers pass 1 for key times, 3 for vectors, 4 for quaternions and
// weights, and 16 for matrices.
std::vector<float> read_floats(const tinygltf::Model& m, int accessor, int comps) {
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // A stride of 0 is how glTF says the elements are tightly packed, so the step is then one
    // element.
    const std::size_t stride = v.byteStride ? v.byteStride : sizeof(float) * comps;
    std::vector<float> out(a.count * static_cast<std::size_t>(comps));
    for (std::size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * comps], &data[v.byteOffset + a.byteOffset + i * stride],
                    sizeof(float) * comps);
    return out;
}

// The result is flat: an index accessor gives one value per element, while a joints accessor gives
// four, so vertex i owns entries i * 4 to i * 4 + 3.
std::vector<std::uint32_t> read_uints(const tinygltf::Model& m, int accessor) {
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    const int comps = tinygltf::GetNumComponentsInType(a.type);
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    const std::size_t stride = v.byteStride ? v.byteStride : static_cast<std::size_t>(comps * size);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const unsigned char* p = &data[v.byteOffset + a.byteOffset + i * stride + c * size];
            std::uint32_t x = 0;
            if (size == 1)
                x = p[0];
            else if (size == 2)
                x = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
            else
                std::memcpy(&x, p, 4);
            out.push_back(x);
        }
    return out;
}

namespace {

// The defaults are the identity transform that glTF assigns to omitted properties; glm's
// quaternion constructor takes w first.
struct Trs {
    glm::vec3 t{0.0f};
    glm::quat r{1, 0, 0, 0};
    glm::vec3 s{1.0f};
};

// Reads only the separate translation, rotation and scale properties; tinygltf leaves an omitted
// one empty, and the size checks then keep the default.
Trs node_trs(const tinygltf::Node& n) {
    Trs x;
    if (n.translation.size() == 3)
        x.t = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
    // glTF stores quaternions as x, y, z, w, so w moves from index 3 to the front.
    if (n.rotation.size() == 4)
        x.r = glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                        static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
    if (n.scale.size() == 3) x.s = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
    return x;
}

// Overwrites only the rotation or translation that a channel targets, so trs must already hold the
// rest pose for everything else. Values between two keys are blended linearly, or by slerp for
// rotations.
void apply_animation(const tinygltf::Model& m, int anim, float t, std::vector<Trs>& trs) {
    const tinygltf::Animation& a = m.animations[static_cast<std::size_t>(anim)];
    for (const tinygltf::AnimationChannel& ch : a.channels) {
        const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
        const std::vector<float> times = read_floats(m, s.input, 1);
        const bool rot = ch.target_path == "rotation";
        const int comps = rot ? 4 : 3;
        const std::vector<float> vals = read_floats(m, s.output, comps);
        // Finds the key before t. With keys at 0, 0.2 and 0.4 and t = 0.3, k stops at 1, k1 is 2
        // and f is 0.5.
        std::size_t k = 0;
        while (k + 1 < times.size() && times[k + 1] < t)
            ++k;
        const std::size_t k1 = std::min(k + 1, times.size() - 1);
        const float span = times[k1] - times[k];
        // The clamp holds the first key for times before it. Past the last key k equals k1, the
        // span is 0, and f = 0 holds the last key instead of dividing by zero.
        const float f = span > 0.0f ? std::clamp((t - times[k]) / span, 0.0f, 1.0f) : 0.0f;
        Trs& x = trs[static_cast<std::size_t>(ch.target_node)];
        if (rot) {
            const glm::quat q0(vals[k * 4 + 3], vals[k * 4], vals[k * 4 + 1], vals[k * 4 + 2]);
            const glm::quat q1(vals[k1 * 4 + 3], vals[k1 * 4], vals[k1 * 4 + 1], vals[k1 * 4 + 2]);
            x.r = glm::slerp(q0, q1, f);
        } else if (ch.target_path == "translation") {
            x.t = glm::mix(glm::vec3(vals[k * 3], vals[k * 3 + 1], vals[k * 3 + 2]),
                           glm::vec3(vals[k1 * 3], vals[k1 * 3 + 1], vals[k1 * 3 + 2]), f);
        }
    }
}

} // namespace

// Works in two passes, because a skin can refer to joints anywhere in the hierarchy: all world
// matrices are finished before any vertex is transformed.
std::vector<Triangle> pose_scene(const tinygltf::Model& m, int anim, float t) {
    std::vector<Trs> trs;
    for (const tinygltf::Node& n : m.nodes)
        trs.push_back(node_trs(n));
    if (anim >= 0) apply_animation(m, anim, t, trs);
    std::vector<glm::mat4> global(m.nodes.size(), glm::mat4(1.0f));
    std::vector<std::pair<int, glm::mat4>> stack;
    const tinygltf::Scene& scene = m.scenes[0];
    for (int r : scene.nodes)
        stack.emplace_back(r, glm::mat4(1.0f));
    std::vector<int> order;
    // A node's children are pushed only after its own world matrix is known, so each popped entry
    // carries a finished parent matrix. An explicit stack replaces recursion.
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        const Trs& x = trs[static_cast<std::size_t>(n)];
        // Read from right to left: scale first, then rotate, then translate, and finally apply the
        // parent.
        global[static_cast<std::size_t>(n)] = parent * glm::translate(glm::mat4(1.0f), x.t) *
                                              glm::mat4_cast(x.r) *
                                              glm::scale(glm::mat4(1.0f), x.s);
        order.push_back(n);
        for (int c : m.nodes[static_cast<std::size_t>(n)].children)
            stack.emplace_back(c, global[static_cast<std::size_t>(n)]);
    }
    std::vector<Triangle> out;
    for (int n : order) {
        const tinygltf::Node& node = m.nodes[static_cast<std::size_t>(n)];
        if (node.mesh < 0) continue;
        std::vector<glm::mat4> joints;
        if (node.skin >= 0) {
            const tinygltf::Skin& skin = m.skins[static_cast<std::size_t>(node.skin)];
            const std::vector<float> ibm = read_floats(m, skin.inverseBindMatrices, 16);
            // The inverse bind matrix takes a vertex from bind pose into the joint's space, and
            // the joint's world matrix carries it to its posed place. Entries follow the order of
            // skin.joints, which is what JOINTS_0 values index.
            for (std::size_t j = 0; j < skin.joints.size(); ++j)
                joints.push_back(global[static_cast<std::size_t>(skin.joints[j])] *
                                 glm::make_mat4(&ibm[j * 16]));
        }
        for (const tinygltf::Primitive& p :
             m.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            const std::vector<float> pos = read_floats(m, p.attributes.at("POSITION"), 3);
            const std::vector<float> nrm = read_floats(m, p.attributes.at("NORMAL"), 3);
            const std::vector<std::uint32_t> idx = read_uints(m, p.indices);
            std::vector<std::uint32_t> jnt;
            std::vector<float> wgt;
            if (!joints.empty()) {
                jnt = read_uints(m, p.attributes.at("JOINTS_0"));
                wgt = read_floats(m, p.attributes.at("WEIGHTS_0"), 4);
            }
            glm::vec3 colour(1.0f);
            if (p.material >= 0) {
                const auto& f = m.materials[static_cast<std::size_t>(p.material)]
                                    .pbrMetallicRoughness.baseColorFactor;
                colour = glm::vec3(f[0], f[1], f[2]);
            }
            auto vertex = [&](std::uint32_t i, glm::vec3& wp, glm::vec3& wn) {
                const glm::vec4 lp(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1.0f);
                const glm::vec4 ln(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2], 0.0f);
                // Starts at zero because the skinned case sums four weighted joint matrices;
                // weights that add up to 1 keep the blend from shrinking or growing the mesh. The
                // mesh node's own transform is left out for skinned meshes, as glTF requires.
                glm::mat4 mm(0.0f);
                if (joints.empty()) {
                    mm = global[static_cast<std::size_t>(n)];
                } else {
                    for (int k = 0; k < 4; ++k)
                        mm += wgt[i * 4 + k] * joints[jnt[i * 4 + k]];
                }
                wp = glm::vec3(mm * lp);
                // The inverse transpose keeps normals perpendicular to the surface under uneven
                // scaling, where the plain matrix would tilt them.
                wn = glm::normalize(glm::vec3(glm::transpose(glm::inverse(mm)) * ln));
            };
            // Three indices make one triangle; the bound drops one or two left over at the end.
            for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
                Triangle tri;
                tri.colour = colour;
                for (int c = 0; c < 3; ++c)
                    vertex(idx[k + c], tri.p[c], tri.n[c]);
                out.push_back(tri);
            }
        }
    }
    return out;
}

// An empty list leaves lo above hi, so callers need at least one triangle for a meaningful size.
// The start for hi is lowest(), since min() of a float is a small positive number.
void bounds(const std::vector<Triangle>& tris, glm::vec3& lo, glm::vec3& hi) {
    lo = glm::vec3(std::numeric_limits<float>::max());
    hi = glm::vec3(std::numeric_limits<float>::lowest());
    for (const Triangle& t : tris)
        for (const glm::vec3& p : t.p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
}

// Rasterises by testing the pixel centres inside each triangle's bounding box. The depth buffer
// makes the result independent of triangle order, except where depths are equal.
Image render(const std::vector<Triangle>& tris, glm::vec3 eye, glm::vec3 target, float fov_y, int w,
             int h, glm::vec4 clear) {
    Image img(w, h, clear);
    std::vector<float> depth(static_cast<std::size_t>(w * h), std::numeric_limits<float>::max());
    const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    const glm::mat4 proj =
        glm::perspective(fov_y, static_cast<float>(w) / static_cast<float>(h), 0.1f, 1000.0f);
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.9f, 0.5f));
    for (const Triangle& t : tris) {
        glm::vec3 s[3];
        bool behind = false;
        for (int c = 0; c < 3; ++c) {
            const glm::vec4 clip = proj * view * glm::vec4(t.p[c], 1.0f);
            // With this projection clip.w is the distance in front of the eye, and 0.1 is the near
            // plane. One vertex that close drops the whole triangle, as there is no clipping.
            if (clip.w <= 0.1f) behind = true;
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // Maps -1..1 to pixels and flips y: for w = 200, ndc.x = 0 lands at 100, and ndc.y = 1
            // lands on the top row.
            s[c] = glm::vec3((ndc.x * 0.5f + 0.5f) * static_cast<float>(w),
                             (0.5f - ndc.y * 0.5f) * static_cast<float>(h), ndc.z);
        }
        if (behind) continue;
        // Screen y points down, so a front (counter-clockwise) face has negative signed area.
        const float area =
            (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        // Zero-area triangles go too, which keeps the divisions by area below valid.
        if (area >= 0.0f) continue;
        const int x0 =
            std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 =
            std::min(w - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 =
            std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 =
            std::min(h - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                auto edge = [&](int a, int b) {
                    return (s[b].x - s[a].x) * (p.y - s[a].y) - (p.x - s[a].x) * (s[b].y - s[a].y);
                };
                // Each weight belongs to the vertex opposite its edge. Dividing by the signed area
                // makes all three positive inside the triangle, with a sum of 1.
                const float w0 = edge(1, 2) / area, w1 = edge(2, 0) / area, w2 = edge(0, 1) / area;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Depth after the perspective divide is linear across the screen, so these weights
                // interpolate it exactly.
                const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                float& d = depth[static_cast<std::size_t>(y * w + x)];
                if (z >= d) continue;
                d = z;
                const glm::vec3 n = glm::normalize(w0 * t.n[0] + w1 * t.n[1] + w2 * t.n[2]);
                const float lambert = std::max(0.0f, glm::dot(n, light));
                // Brightness runs from 0.35 facing away from the light to 1.10 facing it, so the
                // clamp below is needed for light colours.
                const glm::vec3 lin = t.colour * (0.35f + 0.75f * lambert);
                // Shading is done in linear light; the power of 1 / 2.2 approximates the sRGB
                // curve for the saved picture.
                const glm::vec3 srgb =
                    glm::pow(glm::clamp(lin, 0.0f, 1.0f), glm::vec3(1.0f / 2.2f));
                img.at(x, y) = glm::vec4(srgb, 1.0f);
            }
    }
    return img;
}

} // namespace assetgen::test
