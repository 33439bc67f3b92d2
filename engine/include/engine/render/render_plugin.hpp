#pragma once
// RenderPlugin: makes a world drawable.
//
// build() creates the mesh, material and image stores, the ambient light (white, 80 cd/m^2) and
// the clear colour as resources (each only if absent), a `RenderContext` resource, and adds the
// transform propagation to the Last schedule. Drawing happens outside the schedules: it adds a
// render hook that calls `render_world` once per frame with the primary window's size, so add
// this plugin before the UI plugin (whose hook draws over the 3D picture). The GL renderer is
// created on the first call (a GL context must be current then); if it cannot be made, one line is
// logged and nothing is drawn from then on. The UI pass finds the GPU texture of an image (render
// targets included) via `gpu_images`.
#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include <memory>

namespace engine {

struct RenderContext {
    std::unique_ptr<Renderer> renderer;
    RenderFrame frame; // reused from frame to frame
    bool failed = false;
};

struct RenderPlugin {
    void build(App& app);
};

// Uploads the stores' changes and draws every active camera; the window size is physical.
void render_world(World& world, glm::uvec2 window_size, float window_scale_factor);

// The image textures of the world's renderer, or null before the first frame was drawn.
GpuImages* gpu_images(World& world);

// Frees the renderer's GL objects; call while the context is still current, before destroying
// it. The next render_world makes a new renderer.
void release_render_gpu(World& world);

} // namespace engine
