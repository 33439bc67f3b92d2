#pragma once
// The components and resources through which a world tells the renderer what to draw.
//
// An entity is drawn when it has `Mesh3d` and a `GlobalTransform` (kept by the transform
// propagation from its `Transform`); `MeshMaterial3d` picks its material (the default material
// when absent), `SkinnedMesh` deforms it, `NotShadowCaster` / `NotShadowReceiver` opt it out of
// shadows. Cameras are entities with `Camera` (and the `Camera3d` marker) and a transform;
// lights are entities with `DirectionalLight` or `PointLight` and a transform. `AmbientLight`
// and `ClearColor` are resources.
#include "engine/assets/handle.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace engine {

struct Mesh3d {
    Handle<Mesh> handle;
};

struct MeshMaterial3d {
    Handle<StandardMaterial> handle;
};

// Background of cameras that set no clear colour of their own. Default: a dark grey.
struct ClearColor {
    Color color = default_clear_color;
};

} // namespace engine
