#include "engine/render/shadow_fit.hpp"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

using Corners = std::array<glm::dvec3, 8>;

// Corner i of a box sits at the high end of axis k when bit k of i is set; an edge joins two
// corners that differ in one bit.
constexpr std::array<std::array<int, 2>, 12> box_edges{{{0, 1},
                                                        {2, 3},
                                                        {4, 5},
                                                        {6, 7},
                                                        {0, 2},
                                                        {1, 3},
                                                        {4, 6},
                                                        {5, 7},
                                                        {0, 4},
                                                        {1, 5},
                                                        {2, 6},
                                                        {3, 7}}};

template <class V>
V corner(int i, V lo, V hi) {
    return {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

// Planes (pointing inwards, unit normals) of a clip matrix with GL depth.
std::array<glm::dvec4, 6> frustum_planes(const glm::dmat4& m) {
    const glm::dvec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::dvec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::dvec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::dvec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    std::array<glm::dvec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::dvec4& q : p)
        q /= glm::length(glm::dvec3(q));
    return p;
}

double plane_distance(const glm::dvec4& p, const glm::dvec3& x) {
    return glm::dot(glm::dvec3(p), x) + p.w;
}

// The smallest step of a size above `s` on a scale of sixteen steps per doubling.
float coarse_size(float s) {
    const float step = std::exp2(std::floor(std::log2(s)) - 4.0f);
    return std::ceil(s / step) * step;
}

} // namespace

Bounds3 transform_bounds(const glm::mat4& world, glm::vec3 lo, glm::vec3 hi) {
    const glm::vec3 c = glm::vec3(world * glm::vec4((lo + hi) * 0.5f, 1.0f));
    const glm::vec3 e = (hi - lo) * 0.5f;
    const glm::mat3 a(world);
    const glm::vec3 we = glm::abs(a[0]) * e.x + glm::abs(a[1]) * e.y + glm::abs(a[2]) * e.z;
    return {c - we, c + we};
}

void view_inside_box(const glm::mat4& view_projection, const Bounds3& box,
                     std::vector<glm::vec3>& out) {
    out.clear();
    if (box.empty()) return;
    const glm::dmat4 vp(view_projection);
    const glm::dmat4 inv = glm::inverse(vp);
    Corners view{}, cube{};
    for (int i = 0; i < 8; ++i) {
        const glm::dvec4 c = inv * glm::dvec4(corner(i, glm::dvec3(-1.0), glm::dvec3(1.0)), 1.0);
        if (!(std::abs(c.w) > 0.0)) return; // degenerate camera
        view[std::size_t(i)] = glm::dvec3(c) / c.w;
        cube[std::size_t(i)] = corner(i, glm::dvec3(box.min), glm::dvec3(box.max));
    }
    const std::array<glm::dvec4, 6> planes = frustum_planes(vp);
    const glm::dvec3 lo(box.min), hi(box.max);
    // Tolerance for points on a face: a tiny part of the larger of the two volumes.
    double scale = glm::length(hi - lo);
    for (const glm::dvec3& v : view)
        scale = std::max(scale, glm::length(v - view[0]));
    const double eps = 1e-6 * std::max(scale, 1.0);
    auto in_box = [&](const glm::dvec3& p) {
        return glm::all(glm::greaterThanEqual(p, lo - eps)) &&
               glm::all(glm::lessThanEqual(p, hi + eps));
    };
    auto in_view = [&](const glm::dvec3& p) {
        for (const glm::dvec4& q : planes)
            if (plane_distance(q, p) < -eps) return false;
        return true;
    };
    auto keep = [&](const glm::dvec3& p) { out.push_back(glm::vec3(p)); };

    // The corners of the meeting of two convex volumes: corners of either inside the other, and
    // where an edge of either crosses a face of the other.
    for (const glm::dvec3& v : view)
        if (in_box(v)) keep(v);
    for (const glm::dvec3& c : cube)
        if (in_view(c)) keep(c);
    for (auto [ia, ib] : box_edges) {
        const glm::dvec3 a = view[std::size_t(ia)], b = view[std::size_t(ib)];
        for (int k = 0; k < 3; ++k)
            for (double face : {lo[k], hi[k]}) {
                const double da = a[k] - face, db = b[k] - face;
                if (da * db > 0.0 || da == db) continue;
                glm::dvec3 p = a + (b - a) * (da / (da - db));
                p[k] = face;
                if (in_box(p)) keep(p);
            }
        const glm::dvec3 c = cube[std::size_t(ia)], d = cube[std::size_t(ib)];
        for (const glm::dvec4& q : planes) {
            const double dc = plane_distance(q, c), dd = plane_distance(q, d);
            if (dc * dd > 0.0 || dc == dd) continue;
            const glm::dvec3 p = c + (d - c) * (dc / (dc - dd));
            if (in_view(p)) keep(p);
        }
    }
}

std::optional<ShadowFit> fit_sun_shadow(glm::vec3 light_direction, const glm::mat4& view_projection,
                                        const Bounds3& scene, std::uint32_t map_size) {
    std::vector<glm::vec3> seen;
    view_inside_box(view_projection, scene, seen);
    if (seen.empty() || map_size < 8) return std::nullopt;

    const glm::vec3 dir = glm::normalize(light_direction);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Light space looks down -z: larger z lies nearer the light.
    const glm::mat4 light_view = glm::lookAt(glm::vec3(0.0f), dir, up);
    Bounds3 lit;
    for (const glm::vec3& p : seen)
        lit.add(glm::vec3(light_view * glm::vec4(p, 1.0f)));
    float top = lit.max.z;
    for (int i = 0; i < 8; ++i)
        top = std::max(top, (light_view * glm::vec4(corner(i, scene.min, scene.max), 1.0f)).z);

    // Square, a few texels wider than what is seen (the filter reads one texel around), and in
    // coarse steps, so that a camera moving over level ground keeps the same texel size.
    const float texels = float(map_size);
    const float extent = std::max(lit.max.x - lit.min.x, lit.max.y - lit.min.y);
    const float size = coarse_size(std::max(extent * texels / (texels - 8.0f), 0.25f));
    const float texel = size / texels;
    // Snapped to whole texels, so that shadow edges do not crawl as the view slides.
    const glm::vec2 centre = (glm::vec2(lit.min) + glm::vec2(lit.max)) * 0.5f;
    const glm::vec2 low = glm::floor((centre - size * 0.5f) / texel) * texel;
    const float margin = 4.0f * texel;
    const glm::mat4 proj = glm::ortho(low.x, low.x + size, low.y, low.y + size, -(top + margin),
                                      -(lit.min.z - margin));
    return ShadowFit{proj * light_view, texel};
}

} // namespace engine
