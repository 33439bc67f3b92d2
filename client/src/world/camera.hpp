#pragma once
// The game camera: the one 3D camera that draws the world to the window.
//
// What: `setup_camera` spawns it once at start-up (it lives in every state, without
// `GameEntity`); `camera_follow` places it above and behind the own character at a fixed angle
// scaled by `CameraZoom`; `camera_zoom` turns wheel steps into zoom.
// Use: find the camera through the `GameCamera` marker.

#include "engine/ecs/world.hpp"

#include <glm/glm.hpp>

namespace client::world::camera {

// The one 3D camera that draws the world to the window.
struct GameCamera {};

// Factor on the camera's offset from its focus; always within 0.6 to 1.8.
struct CameraZoom {
    float value = 1.0f;
};

inline constexpr float min_zoom = 0.6f;
inline constexpr float max_zoom = 1.8f;
// Focus before the own character exists.
inline constexpr glm::vec3 fallback_focus{160.0f, 0.0f, 244.0f};
// Camera offset from the focus at zoom 1.
inline constexpr glm::vec3 follow_offset{9.9f, 20.0f, 9.9f};

// Spawns the game camera looking at the fallback focus.
void setup_camera(engine::World& world);

// Places the camera at focus + offset x zoom, looking just above the focus.
void camera_follow(engine::World& world);

// Applies every wheel message of the frame to `CameraZoom`, clamped.
void camera_zoom(engine::World& world);

} // namespace client::world::camera
