#pragma once
// The one 3D camera that draws the world to the window; spawned once, kept for the whole run.

#include "engine/ecs/world.hpp"

namespace client::world::camera {

// Marks the game camera.
struct GameCamera {};

// Spawns the game camera at its start point, looking down at the island's spawn area.
void setup_camera(engine::World& world);

} // namespace client::world::camera
