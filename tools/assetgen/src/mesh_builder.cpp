/*
 * Builds triangle meshes from simple solids, keeping one primitive per material. The current
 * material and joint binding are sticky state: each new vertex goes through emit, which files it
 * under that material and weights it by that binding. Round solids are profiles of rings handed to
 * lathe. To reshape a part, call mark, add the shapes, then pass the mark to one of the since
 * methods, without changing material in between, because marks count vertices of one primitive.
 * take hands over the result.
 */
#include "mesh_builder.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Completes unit vector d to a right-handed frame in which u x v = d; lathe relies on this for
// outward-facing triangles.
void basis_of(glm::vec3 d, glm::vec3& u, glm::vec3& v) {
    // The cross product shrinks to nothing when ref and d are parallel, so a nearly vertical d
    // uses the z axis instead.
    const glm::vec3 ref = std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    u = glm::normalize(glm::cross(ref, d));
    v = glm::cross(d, u);
}

void MeshBuilder::material(int m) {
    material_ = m;
}

// Primitives appear in the order their materials are first used. The reference holds only until
// another primitive is added.
PrimitiveDesc& MeshBuilder::current() {
    for (PrimitiveDesc& p : prims_)
        if (p.material == material_) return p;
    prims_.push_back(PrimitiveDesc{material_, {}, {}});
    return prims_.back();
}

// Gives the vertex one joint, or a blend of two by its position along the segment from b.from to
// b.to. A negative joint_b means a rigid part.
void MeshBuilder::skin(Vertex& v) const {
    const Binding& b = binding_;
    v.joints = {static_cast<std::uint8_t>(b.joint_a), 0, 0, 0};
    v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    if (b.joint_b < 0 || b.joint_b == b.joint_a) return;
    const glm::vec3 seg = b.to - b.from;
    const float t = glm::dot(v.pos - b.from, seg) / std::max(glm::dot(seg, seg), 1e-9f);
    // Between t0 and t1 the blend follows a smooth curve. With t0 = 0.25, t1 = 0.75 and t = 0.4, s
    // is 0.3 and w is 0.216, so joint_a keeps 0.784. The lower limits on the divisors cover a
    // zero-length segment or range.
    const float s = std::clamp((t - b.t0) / std::max(b.t1 - b.t0, 1e-6f), 0.0f, 1.0f);
    const float w = s * s * (3.0f - 2.0f * s);
    if (w <= 0.0f) return;
    if (w >= 1.0f) {
        v.joints[0] = static_cast<std::uint8_t>(b.joint_b);
        return;
    }
    v.joints = {static_cast<std::uint8_t>(b.joint_a), static_cast<std::uint8_t>(b.joint_b), 0, 0};
    v.weights = {1.0f - w, w, 0.0f, 0.0f};
}

// The returned index counts within the current material's primitive, so it must not be mixed with
// indices from another. The position is set before skin, which reads it.
std::uint32_t MeshBuilder::emit(glm::vec3 pos, glm::vec3 normal, glm::vec2 uv) {
    PrimitiveDesc& p = current();
    Vertex v;
    v.pos = pos;
    v.normal = glm::normalize(normal);
    v.uv = uv;
    skin(v);
    p.vertices.push_back(v);
    return static_cast<std::uint32_t>(p.vertices.size() - 1);
}

// h holds half sizes. Faces share no vertices, giving 24 in all, so each keeps a flat normal and
// its own full UV square.
void MeshBuilder::box(glm::vec3 c, glm::vec3 h, glm::quat rot) {
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // In-plane axes a, b with a x b = n, so the corner order runs counter-clockwise.
            const glm::vec3 a = axes[(axis + 1) % 3] * sign;
            // b stays unsigned: n and a flip together, which keeps a x b = n on the negative faces
            // as well.
            const glm::vec3 b = axes[(axis + 2) % 3];
            const float ha = h[(axis + 1) % 3], hb = h[(axis + 2) % 3], hn = h[axis];
            const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            std::uint32_t idx[4];
            for (int k = 0; k < 4; ++k) {
                const glm::vec3 local = n * hn + a * (ha * corners[k].x) + b * (hb * corners[k].y);
                idx[k] = emit(c + rot * local, rot * n, (corners[k] + 1.0f) * 0.5f);
            }
            auto& ind = current().indices;
            ind.insert(ind.end(), {idx[0], idx[1], idx[2], idx[0], idx[2], idx[3]});
        }
    }
}

// Sweeps a profile around unit axis d. A ring's normal has its axial part in x and its radial part
// in y. Triangles face outward when the rings advance along d. At least two rings are needed, as
// the V coordinate divides by their number less one.
void MeshBuilder::lathe(glm::vec3 a, glm::vec3 d, const std::vector<Ring>& rings, int segs) {
    glm::vec3 u, v;
    basis_of(d, u, v);
    std::vector<std::vector<std::uint32_t>> ids(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Ring& r = rings[i];
        const float tv = static_cast<float>(i) / static_cast<float>(rings.size() - 1);
        if (r.radius <= 1e-6f) { // a pole: one vertex
            // Only the axial part of the normal is used at a pole, so it must not be zero there.
            ids[i].push_back(emit(a + d * r.axial, d * r.normal.x, {0.5f, tv}));
            continue;
        }
        for (int j = 0; j < segs; ++j) {
            const float th = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segs);
            const glm::vec3 radial = std::cos(th) * u + std::sin(th) * v;
            ids[i].push_back(emit(a + d * r.axial + radial * r.radius,
                                  d * r.normal.x + radial * r.normal.y,
                                  {static_cast<float>(j) / static_cast<float>(segs), tv}));
        }
    }
    auto& ind = current().indices;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        const auto& r0 = ids[i];
        const auto& r1 = ids[i + 1];
        for (int j = 0; j < segs; ++j) {
            // Wraps around so the last segment closes onto the ring's first vertex.
            const int k = (j + 1) % segs;
            // Two poles in a row enclose no area. One-vertex rings are recognised by size, so segs
            // must be above 1.
            if (r0.size() == 1 && r1.size() == 1) continue;
            if (r0.size() == 1) {
                ind.insert(ind.end(), {r0[0], r1[k], r1[j]});
            } else if (r1.size() == 1) {
                ind.insert(ind.end(), {r0[j], r0[k], r1[0]});
            } else {
                ind.insert(ind.end(), {r0[j], r0[k], r1[j], r0[k], r1[k], r1[j]});
            }
        }
    }
}

void MeshBuilder::ellipsoid(glm::vec3 c, glm::vec3 radii, glm::quat rot, int rings, int segs) {
    // Taken before lathe adds the sphere, so the loop below touches only its vertices and not
    // earlier shapes of the same material.
    const std::size_t start = mark();
    std::vector<Ring> profile;
    for (int i = 0; i <= rings; ++i) {
        const float phi = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({std::sin(phi), std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    lathe(glm::vec3(0.0f), {0, 1, 0}, profile, segs);
    // Scale the unit sphere; normals follow the inverse transpose.
    PrimitiveDesc& p = current();
    for (std::size_t i = start; i < p.vertices.size(); ++i) {
        Vertex& vx = p.vertices[i];
        vx.pos = c + rot * (vx.pos * radii);
        vx.normal = glm::normalize(rot * (vx.normal / radii));
        // emit weighted the vertex at its place on the unit sphere, so the weights have to be
        // worked out again at the final position.
        skin(vx);
    }
}

// A tapered tube with a half sphere on each end. The caps lie beyond a and b, so the full length
// is len + ra + rb; a and b must differ.
void MeshBuilder::limb(glm::vec3 a, glm::vec3 b, float ra, float rb, int segs) {
    const glm::vec3 d = glm::normalize(b - a);
    const float len = glm::length(b - a);
    std::vector<Ring> profile;
    // Each cap has four rings, at 0, 30, 60 and 90 degrees. The two at 0 degrees bound the
    // straight side.
    constexpr int cap = 3;
    for (int i = 0; i <= cap; ++i) {
        const float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / cap;
        profile.push_back({ra * std::sin(phi), ra * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    for (int i = 0; i <= cap; ++i) {
        const float phi = (kPi / 2) * static_cast<float>(i) / cap;
        profile.push_back(
            {len + rb * std::sin(phi), rb * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    lathe(a, d, profile, segs);
}

void MeshBuilder::cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int segs) {
    const glm::vec3 d = glm::normalize(b - a);
    const float len = glm::length(b - a);
    // Tilts the side normal towards the narrower end. Radii 2 and 1 over length 2 give slope 0.5
    // and a normal of about (0.447, 0.894).
    const float slope = (ra - rb) / len;
    const glm::vec2 side = glm::normalize(glm::vec2(slope, 1.0f));
    // Side and caps are separate rings so the rim stays crisp.
    lathe(a, d, {{0, ra, side}, {len, rb, side}}, segs);
    // The start cap runs from centre to rim and the end cap from rim to centre; that order turns
    // their triangles away from the solid.
    lathe(a, d, {{0, 0, {-1, 0}}, {0, ra, {-1, 0}}}, segs);
    lathe(a, d, {{len, rb, {1, 0}}, {len, 0, {1, 0}}}, segs);
}

void MeshBuilder::cone(glm::vec3 base, glm::vec3 tip, float radius, int segs) {
    const glm::vec3 d = glm::normalize(tip - base);
    const float len = glm::length(tip - base);
    const glm::vec2 side = glm::normalize(glm::vec2(radius / len, 1.0f));
    lathe(base, d, {{0, radius, side}, {len, 0, side}}, segs);
    lathe(base, d, {{0, 0, {-1, 0}}, {0, radius, {-1, 0}}}, segs);
}

// Adds no primitive: a material not used yet gives 0, which is where its first vertex will land.
std::size_t MeshBuilder::mark() const {
    for (const PrimitiveDesc& p : prims_)
        if (p.material == material_) return p.vertices.size();
    return 0;
}

// fn must not add shapes, since growing the vertex list could move the vertex it is holding. Joint
// weights are not recomputed after it.
void MeshBuilder::for_each_since(std::size_t m, const std::function<void(Vertex&)>& fn) {
    PrimitiveDesc& p = current();
    for (std::size_t i = m; i < p.vertices.size(); ++i)
        fn(p.vertices[i]);
}

void MeshBuilder::smooth_normals_since(std::size_t m) {
    PrimitiveDesc& p = current();
    for (std::size_t i = m; i < p.vertices.size(); ++i)
        p.vertices[i].normal = glm::vec3(0.0f);
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const std::uint32_t i0 = p.indices[t], i1 = p.indices[t + 1], i2 = p.indices[t + 2];
        // Triangles touching older vertices are skipped, so shapes made before the mark keep their
        // normals.
        if (i0 < m || i1 < m || i2 < m) continue;
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // large triangles count for more.
        const glm::vec3 n = glm::cross(p.vertices[i1].pos - p.vertices[i0].pos,
                                       p.vertices[i2].pos - p.vertices[i0].pos);
        p.vertices[i0].normal += n;
        p.vertices[i1].normal += n;
        p.vertices[i2].normal += n;
    }
    for (std::size_t i = m; i < p.vertices.size(); ++i) {
        glm::vec3& n = p.vertices[i].normal;
        // Vertices in no counted triangle, or whose sums cancel out, get an upward normal instead
        // of a division by zero.
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    }
}

// Leaves the builder empty but keeps the current material and binding. Marks taken earlier no
// longer apply.
std::vector<PrimitiveDesc> MeshBuilder::take() {
    std::vector<PrimitiveDesc> out;
    out.swap(prims_);
    return out;
}

} // namespace assetgen
