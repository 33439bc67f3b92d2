/*
 * Copies what one frame needs from the world into a RenderFrame, so that planning and drawing work
 * from the frame and not from world queries. Missing resources fall back to defaults. Skinned
 * items share one joint matrix array, and each item keeps the offset and count of its own stretch.
 */
#include "engine/render/extract.hpp"

#include "engine/render/components.hpp"
#include "engine/render/skinning.hpp"
#include <algorithm>

namespace engine {

void extract_frame(World& world, glm::uvec2 window_size, float window_scale_factor,
                   RenderFrame& frame) {
    // The caller reuses the frame, and everything below appends to it.
    frame.clear();
    frame.window_size = window_size;
    frame.window_scale_factor = window_scale_factor;
    const auto* ambient = world.try_resource<AmbientLight>();
    frame.ambient = ambient ? *ambient : AmbientLight{};
    const auto* clear = world.try_resource<ClearColor>();
    frame.clear_color = clear ? clear->color : default_clear_color;

    for (auto [cam, global] : world.query<const Camera, const GlobalTransform>())
        frame.cameras.push_back({cam, global});
    for (auto [light, global] : world.query<const DirectionalLight, const GlobalTransform>()) {
        // Only the first directional light the query yields becomes the sun.
        if (frame.sun) break;
        // The light shines along its local -Z. The column still carries the entity's scale, so the
        // direction need not have unit length.
        frame.sun = SunView{light, -glm::vec3(global.matrix[2])};
    }
    for (auto [light, global] : world.query<const PointLight, const GlobalTransform>())
        frame.point_lights.push_back({light, global.translation()});

    std::vector<glm::mat4> joint_globals;
    for (auto [e, mesh, global, material, skin] :
         world.query<Entity, const Mesh3d, const GlobalTransform, Opt<const MeshMaterial3d>,
                     Opt<const SkinnedMesh>>()) {
        DrawItem item;
        item.mesh = mesh.handle;
        if (material) item.material = material->handle;
        item.world = global.matrix;
        item.casts_shadows = !world.has<NotShadowCaster>(e);
        item.receives_shadows = !world.has<NotShadowReceiver>(e);
        if (skin && !skin->joints.empty()) {
            joint_globals.clear();
            const std::span<const glm::mat4> binds =
                skin->inverse_bindposes ? std::span<const glm::mat4>(*skin->inverse_bindposes)
                                        : std::span<const glm::mat4>();
            // Joints beyond the limit are left out.
            std::size_t n = std::min(skin->joints.size(), max_skin_joints);
            for (std::size_t j = 0; j < n; ++j) {
                // The fallback for a missing joint undoes the inverse bind matrix and places the
                // result with the mesh's own transform; a joint with no bind matrix uses identity.
                const GlobalTransform* jg = world.get<GlobalTransform>(skin->joints[j]);
                if (jg) {
                    joint_globals.push_back(jg->matrix);
                    continue;
                }
                // A lost joint keeps its vertices in the bind pose.
                joint_globals.push_back(
                    global.matrix * (j < binds.size() ? glm::inverse(binds[j]) : glm::mat4(1.0f)));
            }
            // Read before the append, so it marks this item's first matrix: with 40 matrices
            // already stored it is 40.
            item.joint_offset = static_cast<std::uint32_t>(frame.joint_matrices.size());
            append_joint_matrices(global.matrix, joint_globals, binds, frame.joint_matrices);
            item.joint_count = static_cast<std::uint32_t>(n);
        }
        frame.items.push_back(item);
    }
}

} // namespace engine
