/*
 * Turns an extracted frame into an ordered list of camera passes, each with its matrices and the
 * item indices to draw. World bounds are computed once for all cameras; each camera then fits the
 * sun's shadow, culls items and sorts them into opaque, blended and shadow caster lists. The lists
 * hold indices into the frame's items, so a plan is valid only together with the frame it was made
 * from.
 */
#include "engine/render/plan.hpp"

#include "engine/render/shadow_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

namespace engine {

namespace {

using Planes = std::array<glm::vec4, 6>;

// Frustum planes (pointing inwards) of a clip matrix with GL depth.
Planes frustum_planes(const glm::mat4& m) {
    // GLM stores columns, so m[c][r] gathers rows here. A point is inside when -w <= x <= w, which
    // makes row 3 plus row 0 the left plane and row 3 minus row 0 the right. The planes stay
    // unnormalised, as only the sign is tested.
    glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Whether a world box may touch the volume.
bool box_visible(const Planes& planes, const Bounds3& box) {
    // The half extents projected on the normal give the box's furthest reach towards the inside.
    // For the plane x >= 0, a box from x = -3 to -1 gives -2 + 1 = -1 and is culled. A box outside
    // near a corner may still pass, which costs a draw but loses nothing.
    const glm::vec3 c = (box.min + box.max) * 0.5f;
    const glm::vec3 e = (box.max - box.min) * 0.5f;
    for (const glm::vec4& p : planes) {
        glm::vec3 n(p);
        if (glm::dot(n, c) + p.w + glm::dot(glm::abs(n), e) < 0.0f) return false;
    }
    return true;
}

// A zero size makes the planner skip the camera; it also avoids dividing by a zero height.
glm::uvec2 target_size(const RenderFrame& frame, const Camera& cam, const Assets<Image>& images) {
    if (cam.target.is_window()) return frame.window_size;
    const Image* img = images.get(*cam.target.image);
    if (!img || !img->render_target) return {0, 0};
    return {img->width, img->height};
}

} // namespace

void plan_frame(const RenderFrame& frame, const Assets<StandardMaterial>& materials,
                const Assets<Image>& images, const MeshSync& meshes, FramePlan& plan) {
    // Camera order: ascending render order, then frame order.
    std::vector<std::uint32_t> order;
    order.reserve(frame.cameras.size());
    for (std::uint32_t i = 0; i < frame.cameras.size(); ++i)
        if (frame.cameras[i].camera.is_active) order.push_back(i);
    // Stable, so equal orders keep their frame order: orders 1, 0, 0 run as cameras 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return frame.cameras[a].camera.order < frame.cameras[b].camera.order;
    });

    const StandardMaterial fallback{};
    // A zero direction, as from a light scaled to nothing, cannot aim a shadow.
    const bool sun_shadows = frame.sun && frame.sun->light.shadows_enabled &&
                             glm::dot(frame.sun->direction, frame.sun->direction) > 0.0f;
    // World bounds of every drawable item, and of everything drawn together: what any camera
    // can see, and where every caster stands.
    std::vector<Bounds3> bounds(frame.items.size());
    Bounds3 scene;
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        const MeshLayout* layout = meshes.layout(item.mesh);
        if (!layout) continue;
        Bounds3& b = bounds[i];
        b = transform_bounds(item.world, layout->bounds_min, layout->bounds_max);
        // A skinned mesh moves away from its bind pose: give its limbs some room.
        if (item.joint_count > 0) {
            b.min -= skinned_bounds_margin;
            b.max += skinned_bounds_margin;
        }
        scene.add(b);
    }
    // Only the first pass_count passes are valid. Older ones stay in the vector so their lists
    // keep their memory, which is why each list is cleared before reuse.
    plan.pass_count = 0;
    std::vector<std::pair<float, std::uint32_t>> blend_depths;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> opaque_keys;
    for (std::uint32_t ci : order) {
        const CameraView& cv = frame.cameras[ci];
        glm::uvec2 size = target_size(frame, cv.camera, images);
        if (size.x == 0 || size.y == 0) continue;
        if (plan.passes.size() <= plan.pass_count) plan.passes.emplace_back();
        CameraPass& pass = plan.passes[plan.pass_count++];
        pass.camera = ci;
        pass.size = size;
        pass.view = camera_view_matrix(cv.global);
        pass.projection = cv.camera.projection.matrix(float(size.x) / float(size.y));
        pass.view_projection = pass.projection * pass.view;
        pass.position = cv.global.translation();
        pass.exposure = exposure_from_ev100(cv.camera.exposure_ev100);
        pass.clear = cv.camera.clear_color.value_or(frame.clear_color);
        pass.opaque.clear();
        pass.blended.clear();
        pass.casters.clear();

        // Fitted per camera, because the fit depends on that camera's view.
        std::optional<ShadowFit> fit;
        if (sun_shadows)
            fit =
                fit_sun_shadow(frame.sun->direction, pass.view_projection, scene, shadow_map_size);
        // Identity only fills the field when there is no fit; the caster test checks `fit` before
        // it uses the light's planes.
        pass.light_view_projection = fit ? fit->light_view_projection : glm::mat4(1.0f);
        pass.shadow_texel_size = fit ? fit->texel_size : 0.0f;
        Planes view_planes = frustum_planes(pass.view_projection);
        Planes light_planes = frustum_planes(pass.light_view_projection);

        opaque_keys.clear();
        blend_depths.clear();
        for (std::uint32_t i = 0; i < frame.items.size(); ++i) {
            const DrawItem& item = frame.items[i];
            const MeshLayout* layout = meshes.layout(item.mesh);
            if (!layout) continue;
            const StandardMaterial* mat = materials.get(item.material);
            if (!mat) mat = &fallback;
            // Skinned meshes move away from their bind pose: never cull them.
            bool skinned = item.joint_count > 0;
            bool blended = mat->alpha_mode == AlphaMode::Blend;
            // Tested before the view culling below, since an item outside the view can still cast
            // a shadow into it. Blended items cast none.
            if (fit && item.casts_shadows && !blended &&
                (skinned || box_visible(light_planes, bounds[i])))
                pass.casters.push_back(i);
            if (!skinned && !box_visible(view_planes, bounds[i])) continue;
            if (blended) {
                // Blended items sort by the centre of their bounds in view space, where the camera
                // looks along -Z.
                glm::vec3 c = (layout->bounds_min + layout->bounds_max) * 0.5f;
                glm::vec4 v = pass.view * (item.world * glm::vec4(c, 1.0f));
                blend_depths.emplace_back(v.z, i); // more negative: farther
            } else {
                // The material takes the high bits, so items group by material and then by mesh:
                // material 2 with mesh 7 comes before material 3 with mesh 1.
                std::uint64_t key = (std::uint64_t(item.material.id) << 32) | item.mesh.id;
                opaque_keys.emplace_back(key, i);
            }
        }
        // Equal keys fall back to the item index, so the order is the same on every run.
        std::sort(opaque_keys.begin(), opaque_keys.end());
        // Ascending z draws far to near, as blending needs: -10 comes before -2. Equal depths keep
        // frame order.
        std::stable_sort(blend_depths.begin(), blend_depths.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [k, i] : opaque_keys)
            pass.opaque.push_back(i);
        for (auto& [d, i] : blend_depths)
            pass.blended.push_back(i);
        // With no casters, the pass is marked as having no shadows even if a fit exists.
        pass.shadows = fit && !pass.casters.empty();
    }
}

} // namespace engine
