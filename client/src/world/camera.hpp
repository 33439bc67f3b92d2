#pragma once
// The game camera's marker and zoom, shared by the camera systems and the game's teardown.

namespace client::world::camera {

// The one 3D camera that draws the world to the window.
struct GameCamera {};

// Factor on the camera's offset from its focus; always within 0.6 to 1.8.
struct CameraZoom {
    float value = 1.0f;
};

} // namespace client::world::camera
