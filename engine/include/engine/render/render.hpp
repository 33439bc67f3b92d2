#pragma once

// Render: the 3D renderer on OpenGL 3.3 core.
//
// What it does: draws triangle meshes (positions, normals, uv0, vertex colours, skin joints and
// weights; 16- or 32-bit indices) with the standard physically based material, lit by one
// directional light with a shadow map, point lights and the ambient light in physical units
// (lux, lumens, cd/m^2), through 3D perspective cameras into the window or into render-target
// images; exposure EV100 9.7 and a filmic tonemapper, sRGB textures, linear lighting, sRGB
// output. Opaque draws first, then alpha-blended ones back to front. Meshes and images are
// uploaded again when their store reports them changed; materials are read every frame. Also
// keeps `GlobalTransform` in step with `Transform` over the entity hierarchy, and projects
// between world and viewport for labels and picking.
//
// What it does not: load files (assets), animate (anim), draw UI (ui), open windows (platform),
// cull by occlusion, fog, or draw shadows of point lights (their switch is kept, unused).
//
// How to use it: add `RenderPlugin` after `WindowPlugin` and before the UI plugin; spawn
// entities with `Mesh3d`, `MeshMaterial3d` and a `Transform`; a camera with `Camera3d`,
// `Camera` and a `Transform` (look_at / look_to); lights with `DirectionalLight` or
// `PointLight` and a `Transform`; set the `AmbientLight` resource. For labels and picking call
// `world_to_viewport` / `viewport_to_world` with the camera and its `GlobalTransform`. Tools and
// tests without a world fill a `RenderFrame` and call `Renderer` directly.

#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/transform_system.hpp"
