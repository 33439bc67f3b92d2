#include "engine/render/render_plugin.hpp"

#include "engine/log/log.hpp"
#include "engine/platform/frame_runner.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/transform_system.hpp"

#include <epoxy/gl.h>

namespace engine {

void RenderPlugin::build(App& app) {
    app.init_resource<Assets<Mesh>>();
    app.init_resource<Assets<StandardMaterial>>();
    app.init_resource<Assets<Image>>();
    app.init_resource<AmbientLight>();
    app.init_resource<ClearColor>();
    app.init_resource<RenderContext>();
    // Globals follow this frame's spawned scenes and animated poses.
    app.add_systems(Last, propagate_transforms_system)
        .label("propagate_transforms")
        .after("spawn_scene_roots")
        .after("animate_players");
    add_render_hook(app, [](World& world) {
        auto e = primary_window(world);
        if (!e) return;
        const Window& win = *world.get<Window>(*e);
        render_world(world, {win.resolution.physical_width, win.resolution.physical_height},
                     win.scale_factor());
    });
}

namespace {

// True when some camera is active and there is something for it to draw: a mesh in the world,
// or an image target (whose contents others read).
bool anything_to_draw(World& world) {
    bool active = false;
    for (auto [camera] : world.query<const Camera>()) {
        if (!camera.is_active) continue;
        if (!camera.target.is_window()) return true;
        active = true;
    }
    return active && !world.query<const Mesh3d>().empty();
}

// The clear colour of the first active window camera that sets one, else the frame's default.
Color window_clear_colour(World& world) {
    for (auto [camera] : world.query<const Camera>()) {
        if (camera.is_active && camera.target.is_window() && camera.clear_color)
            return *camera.clear_color;
    }
    const auto* clear = world.try_resource<ClearColor>();
    return clear ? clear->color : default_clear_color;
}

} // namespace

void render_world(World& world, glm::uvec2 window_size, float window_scale_factor) {
    auto* ctx = world.try_resource_mut<RenderContext>();
    if (!ctx || ctx->failed) return;
    if (!anything_to_draw(world)) {
        // Nothing else would clear the window. The renderer (and its shader compiles) waits
        // for the first camera with something to draw, which keeps start-up short; once it
        // runs, it keeps the images that the UI takes from it up to date.
        auto* meshes = world.try_resource_mut<Assets<Mesh>>();
        auto* images = world.try_resource_mut<Assets<Image>>();
        if (ctx->renderer && meshes && images) ctx->renderer->sync(*meshes, *images);
        const Color c = window_clear_colour(world);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glViewport(0, 0, GLsizei(window_size.x), GLsizei(window_size.y));
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (!ctx->renderer) {
        ctx->renderer = Renderer::create();
        if (!ctx->renderer) {
            log::error("render", "no renderer; nothing will be drawn");
            ctx->failed = true;
            return;
        }
    }
    auto* meshes = world.try_resource_mut<Assets<Mesh>>();
    auto* images = world.try_resource_mut<Assets<Image>>();
    auto* materials = world.try_resource_mut<Assets<StandardMaterial>>();
    if (!meshes || !images || !materials) return;
    // Materials are read at draw time; their change list only needs emptying.
    materials->take_changed();
    ctx->renderer->sync(*meshes, *images);
    extract_frame(world, window_size, window_scale_factor, ctx->frame);
    ctx->renderer->render(ctx->frame, *materials, *images);
}

GpuImages* gpu_images(World& world) {
    auto* ctx = world.try_resource_mut<RenderContext>();
    return ctx && ctx->renderer ? &ctx->renderer->gpu_images() : nullptr;
}

} // namespace engine

namespace engine {

void release_render_gpu(World& world) {
    if (auto* ctx = world.try_resource_mut<RenderContext>()) ctx->renderer.reset();
}

} // namespace engine
