#pragma once
// The sun's shadow volume for one camera, fitted to what that camera sees.
//
// What it does: keeps the part of a camera's view volume that lies inside the box holding
// everything drawn (the camera sees nothing elsewhere) and wraps it in an orthographic box aligned
// with the light. The box is square, sized in coarse steps and snapped to whole shadow map texels,
// so shadows hold still while the camera moves, and it reaches back towards the light to the edge
// of the scene, so every caster that can throw a shadow into the view is inside it.
// What it does not: choose the casters (plan.hpp culls them against the result) or split the
// view into cascades.
// How to use it: gather the world bounds of what is drawn with `Bounds3::add`, then call
// `fit_sun_shadow` with the light's direction and the camera's clip matrix.
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <vector>

namespace engine {

// An axis-aligned box in world space; empty until a point is added.
struct Bounds3 {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void add(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Bounds3& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
};

// World bounds of the local box lo..hi placed by the affine matrix `world`.
Bounds3 transform_bounds(const glm::mat4& world, glm::vec3 lo, glm::vec3 hi);

// The corners of the part of a view volume (clip matrix with GL depth) inside `box`, in world
// space, written to `out` (cleared first; a corner may appear more than once). Empty when they
// do not meet.
void view_inside_box(const glm::mat4& view_projection, const Bounds3& box,
                     std::vector<glm::vec3>& out);

struct ShadowFit {
    glm::mat4 light_view_projection{1.0f}; // GL clip matrix of the shadow map
    float texel_size = 0.0f;               // world units per shadow map texel
};

// The shadow map's volume for a light travelling along `light_direction` (non-zero) and a camera
// with clip matrix `view_projection`: it holds every point of `scene` the camera sees, and every
// point of `scene` between those and the light. None when the camera sees nothing of `scene`.
std::optional<ShadowFit> fit_sun_shadow(glm::vec3 light_direction, const glm::mat4& view_projection,
                                        const Bounds3& scene, std::uint32_t map_size);

} // namespace engine
