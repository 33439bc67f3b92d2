/*
 * Spawns the game camera, keeps it at a scaled offset from the local player and turns wheel
 * messages into zoom. The systems share only CameraZoom: camera_zoom writes it and camera_follow
 * reads it when placing the camera.
 */
#include "world/camera.hpp"

#include "engine/core/transform.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/platform/mouse_wheel.hpp"
#include "engine/render/camera.hpp"
#include "world/entities.hpp"

#include <algorithm>
#include <optional>

namespace client::world::camera {

void setup_camera(engine::World& world) {
    engine::Transform t = engine::Transform::from_xyz(169.9f, 22.0f, 253.9f);
    // A direction, not a point: from this eye it meets height 0 at (160, 0, 244).
    t.look_to({-9.9f, -22.0f, -9.9f});
    world.commands().spawn(GameCamera{}, engine::Camera{}, engine::Camera3d{}, engine::Projection{},
                           t, engine::GlobalTransform{t.matrix()});
}

void camera_follow(engine::World& world) {
    std::optional<engine::Entity> cam;
    int cams = 0;
    for (auto [e] : world.query<engine::Entity>(engine::With<GameCamera>{})) {
        cam = e;
        ++cams;
    }
    // Testing the count first keeps an empty cam from being dereferenced.
    if (cams != 1 || !world.has<engine::Transform>(*cam)) return;
    glm::vec3 focus = fallback_focus;
    int locals = 0;
    glm::vec3 local_pos{};
    for (auto [t] : world.query<const engine::Transform>(engine::With<entities::LocalPlayer>{},
                                                         engine::Without<GameCamera>{})) {
        local_pos = t.translation;
        ++locals;
    }
    // With no local player, or more than one, the fallback focus stays.
    if (locals == 1) focus = local_pos;
    const auto* zoom = world.try_resource<CameraZoom>();
    const float z = zoom ? zoom->value : 1.0f;
    auto* t = world.get_mut<engine::Transform>(*cam);
    t->translation = focus + follow_offset * z;
    // Aims 0.6 above the focus rather than at its ground point.
    t->look_to(focus + glm::vec3(0.0f, 0.6f, 0.0f) - t->translation);
}

void camera_zoom(engine::World& world) {
    auto& reader = world.local<engine::MessageReader<engine::MouseWheel>>();
    auto* zoom = world.try_resource_mut_unmarked<CameraZoom>();
    for (const engine::MouseWheel& wheel : reader.read(world)) {
        // Messages are still read without a zoom resource, so they do not pile up for later.
        if (!zoom) continue;
        // Scrolling by +1 takes 1.0 to 0.92, moving the camera closer.
        zoom->value = std::clamp(zoom->value - 0.08f * wheel.y, min_zoom, max_zoom);
        // The resource was fetched unmarked, so it counts as changed only when a wheel message
        // arrived.
        world.mark_resource_changed<CameraZoom>();
    }
}

} // namespace client::world::camera
