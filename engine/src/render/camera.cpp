/*
 * Builds view and projection matrices and converts between world space and logical viewport
 * points. Both directions use the same product of projection and rigid view matrix, so a projected
 * point and the ray through it agree. Unusable input, such as an empty viewport, gives an empty
 * result instead of NaN coordinates.
 */
#include "engine/render/camera.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Projection::matrix(float aspect_ratio) const {
    // The negated comparison also catches NaN, which fails every ordered comparison.
    if (!(aspect_ratio > 0.0f) || !std::isfinite(aspect_ratio)) aspect_ratio = 1.0f;
    return glm::perspective(perspective.fov, aspect_ratio, perspective.near, perspective.far);
}

float exposure_from_ev100(float ev100) {
    // Each extra stop halves the result: EV 0 gives about 0.833, EV 1 about 0.417.
    return 1.0f / (1.2f * std::exp2(ev100));
}

glm::mat4 camera_view_matrix(const GlobalTransform& camera_global) {
    // Scale must not leak into the view: rebuild an orthonormal frame from the columns.
    const glm::mat4& m = camera_global.matrix;
    glm::vec3 x = glm::vec3(m[0]), y = glm::vec3(m[1]), z = glm::vec3(m[2]);
    // An axis scaled to nothing has no direction to keep, and dividing by its length would put NaN
    // in the view.
    auto unit = [](glm::vec3 v, glm::vec3 fallback) {
        float len = glm::length(v);
        return len > 1e-12f ? v / len : fallback;
    };
    glm::mat4 rigid(1.0f);
    rigid[0] = glm::vec4(unit(x, {1, 0, 0}), 0.0f);
    rigid[1] = glm::vec4(unit(y, {0, 1, 0}), 0.0f);
    rigid[2] = glm::vec4(unit(z, {0, 0, 1}), 0.0f);
    rigid[3] = m[3];
    return glm::inverse(rigid);
}

ViewportProjection::ViewportProjection(const Projection& projection,
                                       const GlobalTransform& camera_global,
                                       glm::vec2 viewport_size_logical)
    : viewport_(viewport_size_logical) {
    empty_ = !(viewport_size_logical.x > 0.0f) || !(viewport_size_logical.y > 0.0f);
    if (empty_) return;
    clip_from_world_ = projection.matrix(viewport_size_logical.x / viewport_size_logical.y) *
                       camera_view_matrix(camera_global);
}

std::optional<glm::vec2> ViewportProjection::project(glm::vec3 world_point) const {
    if (empty_) return {};
    glm::vec4 clip = clip_from_world_ * glm::vec4(world_point, 1.0f);
    if (!(clip.w > 0.0f)) return {}; // behind the camera (or on its plane)
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // The depth test drops points nearer than the near plane or beyond the far plane; a NaN depth
    // fails it too.
    if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y) || !(ndc.z >= -1.0f && ndc.z <= 1.0f))
        return {};
    // NDC y points up but viewport y points down, hence the flip. In an 800x600 viewport NDC (0,
    // 0) lands on (400, 300) and (-1, 1) on (0, 0).
    return glm::vec2((ndc.x + 1.0f) * 0.5f * viewport_.x, (1.0f - ndc.y) * 0.5f * viewport_.y);
}

std::optional<glm::vec2> world_to_viewport(const Projection& projection,
                                           const GlobalTransform& camera_global,
                                           glm::vec2 viewport_size_logical, glm::vec3 world_point) {
    return ViewportProjection(projection, camera_global, viewport_size_logical)
        .project(world_point);
}

std::optional<Ray3d> viewport_to_world(const Projection& projection,
                                       const GlobalTransform& camera_global,
                                       glm::vec2 viewport_size_logical, glm::vec2 viewport_point) {
    if (!(viewport_size_logical.x > 0.0f) || !(viewport_size_logical.y > 0.0f)) return {};
    glm::mat4 clip_from_world =
        projection.matrix(viewport_size_logical.x / viewport_size_logical.y) *
        camera_view_matrix(camera_global);
    glm::mat4 world_from_clip = glm::inverse(clip_from_world);
    // The inverse of the mapping in project(): (400, 300) in 800x600 gives (0, 0).
    glm::vec2 ndc{viewport_point.x / viewport_size_logical.x * 2.0f - 1.0f,
                  1.0f - viewport_point.y / viewport_size_logical.y * 2.0f};
    // GL depth runs from -1 at the near plane to 1 at the far plane, so these are the two ends of
    // the pixel's line.
    glm::vec4 near_h = world_from_clip * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 far_h = world_from_clip * glm::vec4(ndc, 1.0f, 1.0f);
    if (near_h.w == 0.0f || far_h.w == 0.0f) return {};
    glm::vec3 near_p = glm::vec3(near_h) / near_h.w;
    glm::vec3 far_p = glm::vec3(far_h) / far_h.w;
    glm::vec3 dir = far_p - near_p;
    float len = glm::length(dir);
    if (!(len > 0.0f) || !std::isfinite(len)) return {};
    // The ray starts on the near plane, not at the camera's position.
    return Ray3d{near_p, dir / len};
}

} // namespace engine
