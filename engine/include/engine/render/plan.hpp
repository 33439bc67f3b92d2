#pragma once
// The CPU half of drawing a frame, free of GL so that it can be tested and measured alone: per
// active camera (in render order) its matrices, its shadow map fitted to what it sees
// (shadow_fit.hpp), the opaque draws sorted to limit state changes, the blended draws sorted back
// to front, and the shadow casters, each list culled against the camera's or the light's volume.
#include "engine/render/frame.hpp"
#include "engine/render/mesh_sync.hpp"
#include <cstdint>
#include <vector>

namespace engine {

inline constexpr std::uint32_t shadow_map_size = 2048;
// Room around a skinned mesh's bind-pose bounds for its animated limbs, in world units.
inline constexpr float skinned_bounds_margin = 1.0f;

struct CameraPass {
    std::uint32_t camera = 0; // index into RenderFrame::cameras
    glm::uvec2 size{0, 0};    // target size in physical pixels
    glm::mat4 view{1.0f}, projection{1.0f}, view_projection{1.0f};
    glm::vec3 position{0.0f};
    float exposure = 1.0f;
    Color clear = default_clear_color;
    bool shadows = false; // a sun with shadows and at least one caster
    glm::mat4 light_view_projection{1.0f};
    float shadow_texel_size = 0.0f;    // world units per shadow map texel
    std::vector<std::uint32_t> opaque; // indices into RenderFrame::items
    std::vector<std::uint32_t> blended;
    std::vector<std::uint32_t> casters;
};

struct FramePlan {
    std::vector<CameraPass> passes;
    std::uint32_t pass_count = 0; // passes[0..pass_count) are live; the rest keep their memory
};

// Fills `plan` for `frame`. Items whose mesh has no drawable layout are skipped; cameras drawing
// into a missing image, or with an empty target, are skipped.
void plan_frame(const RenderFrame& frame, const Assets<StandardMaterial>& materials,
                const Assets<Image>& images, const MeshSync& meshes, FramePlan& plan);

} // namespace engine
