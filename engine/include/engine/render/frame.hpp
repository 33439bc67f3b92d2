#pragma once
// The plain description of one frame that the renderer draws: what to draw with which material
// where, the lights and the cameras. The ECS extraction fills it each frame from the world; tests
// and tools may fill it by hand.
#include "engine/assets/handle.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

struct DrawItem {
    Handle<Mesh> mesh;
    Handle<StandardMaterial> material; // unset or missing: the default material
    glm::mat4 world{1.0f};
    // Skinned meshes: a run of RenderFrame::joint_matrices (mesh space to mesh space).
    std::uint32_t joint_offset = 0;
    std::uint32_t joint_count = 0;
    bool casts_shadows = true;
    bool receives_shadows = true;
};

struct CameraView {
    Camera camera;
    GlobalTransform global;
};

struct SunView {
    DirectionalLight light;
    glm::vec3 direction{0.0f, -1.0f, 0.0f}; // where the light travels (the entity's forward)
};

struct PointLightView {
    PointLight light;
    glm::vec3 position{0.0f};
};

// The renderer's default dark grey background.
inline constexpr Color default_clear_color = Color::srgb(0.17f, 0.17f, 0.18f);

struct RenderFrame {
    std::vector<DrawItem> items;
    std::vector<glm::mat4> joint_matrices;
    std::vector<CameraView> cameras;
    std::optional<SunView> sun;
    AmbientLight ambient;
    std::vector<PointLightView> point_lights;
    Color clear_color = default_clear_color; // for cameras without their own
    glm::uvec2 window_size{0, 0};            // physical pixels
    float window_scale_factor = 1.0f;

    void clear() {
        items.clear();
        joint_matrices.clear();
        cameras.clear();
        sun.reset();
        point_lights.clear();
    }
};

} // namespace engine
