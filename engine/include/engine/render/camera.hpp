#pragma once
// 3D cameras: what a camera draws into, its projection, and the projection of world points to
// viewport pixels (labels, picking) and back (picking rays).
//
// Defaults: perspective with a vertical field of view of pi/4, near 0.1, far 1000, aspect taken
// from the target; active; render order 0; drawing to the primary window; clear colour from the
// frame's default (a dark grey) unless the camera sets its own; exposure EV100 9.7 with a filmic
// tonemapper. Viewport coordinates are logical pixels from the top-left corner, y down.
// Not here: the drawing itself (renderer.hpp) and the camera's placement (its GlobalTransform,
// whose forward axis is local -z).
#include "engine/assets/handle.hpp"
#include "engine/core/color.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/image.hpp"
#include <glm/glm.hpp>
#include <optional>

namespace engine {

struct PerspectiveProjection {
    float fov = 0.78539816f; // vertical, radians (pi/4)
    float near = 0.1f;
    float far = 1000.0f;
};

struct Projection {
    PerspectiveProjection perspective;

    // OpenGL clip matrix (depth -1..1) for a target of the given aspect ratio (width / height).
    glm::mat4 matrix(float aspect_ratio) const;
};

// Where a camera draws: the primary window, or an image in the image store that was created as
// a render target (see Image::render_target_square).
struct RenderTarget {
    std::optional<Handle<Image>> image; // none: the primary window

    static RenderTarget window() { return {}; }
    static RenderTarget to_image(Handle<Image> h) { return {h}; }
    bool is_window() const { return !image.has_value(); }
};

struct Camera {
    Projection projection;
    bool is_active = true;
    int order = 0; // lower orders draw first
    RenderTarget target;
    std::optional<Color> clear_color; // none: the frame's default clear colour
    float exposure_ev100 = 9.7f;
};

// Marker of a 3D camera entity (with Camera, Projection and a transform).
struct Camera3d {};

struct Ray3d {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f}; // unit length
};

// Linear exposure factor of an EV100 setting: 1 / (1.2 * 2^ev100).
float exposure_from_ev100(float ev100);

// View matrix of a camera placed by its global transform (inverse, scale removed).
glm::mat4 camera_view_matrix(const GlobalTransform& camera_global);

// Projects many world points with one camera: the camera's matrices are combined (and its
// placement inverted) once, and each point costs one matrix-vector product. Gives exactly what
// world_to_viewport gives.
class ViewportProjection {
public:
    ViewportProjection(const Projection& projection, const GlobalTransform& camera_global,
                       glm::vec2 viewport_size_logical);
    std::optional<glm::vec2> project(glm::vec3 world_point) const;

private:
    glm::mat4 clip_from_world_{1.0f};
    glm::vec2 viewport_{0.0f};
    bool empty_ = true;
};

// Projects a world point into the viewport, in logical pixels from the top-left corner. Fails
// for a point behind the camera, outside its near..far depth range, or an empty viewport.
std::optional<glm::vec2> world_to_viewport(const Projection& projection,
                                           const GlobalTransform& camera_global,
                                           glm::vec2 viewport_size_logical, glm::vec3 world_point);
inline std::optional<glm::vec2> world_to_viewport(const Camera& camera,
                                                  const GlobalTransform& camera_global,
                                                  glm::vec2 viewport_size_logical,
                                                  glm::vec3 world_point) {
    return world_to_viewport(camera.projection, camera_global, viewport_size_logical, world_point);
}

// The ray through a viewport point (logical pixels, top-left origin), starting on the near
// plane. Fails for an empty viewport or a degenerate camera matrix.
std::optional<Ray3d> viewport_to_world(const Projection& projection,
                                       const GlobalTransform& camera_global,
                                       glm::vec2 viewport_size_logical, glm::vec2 viewport_point);
inline std::optional<Ray3d> viewport_to_world(const Camera& camera,
                                              const GlobalTransform& camera_global,
                                              glm::vec2 viewport_size_logical,
                                              glm::vec2 viewport_point) {
    return viewport_to_world(camera.projection, camera_global, viewport_size_logical,
                             viewport_point);
}

} // namespace engine
