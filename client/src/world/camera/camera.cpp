/*
 * Spawns the marked 3D camera at a fixed eye point, turned towards a target 22 units lower at
 * height zero.
 */
#include "world/camera/camera.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

namespace client::world::camera {

void setup_camera(engine::World& world) {
    engine::Transform eye = engine::Transform::from_xyz(169.9f, 22.0f, 253.9f);
    eye.look_at({160.0f, 0.0f, 244.0f});
    world.spawn(GameCamera{}, engine::Camera3d{}, engine::Camera{}, eye);
}

} // namespace client::world::camera
