#pragma once
// The 3D renderer on OpenGL 3.3 core.
//
// Each frame: `sync` uploads what changed in the mesh and image stores (it must be the only
// consumer of their change lists), then `render` draws every active camera of a RenderFrame in
// render order into its target: a shadow map for the sun, the opaque draws, then the alpha-blended
// ones back to front, all lit in linear light in physical units (lux, lumens, cd/m^2), scaled by
// the camera's exposure, tonemapped with a filmic curve and written sRGB-encoded. Materials are
// read from their store at draw time, so changing one (its uv transform, say) shows at once.
// The renderer leaves GL_FRAMEBUFFER_SRGB off: it encodes sRGB itself, for the window and for
// render-target images alike; the UI pass drawn after it should do the same.
// Not here: filling the RenderFrame from the world (render_plugin.hpp), the UI pass, presenting.
#include "engine/render/frame.hpp"
#include "engine/render/gpu_images.hpp"
#include "engine/render/mesh_sync.hpp"
#include "engine/render/plan.hpp"
#include <cstdint>
#include <memory>

namespace engine {

struct RenderStats {
    std::uint64_t mesh_uploads = 0;    // over the whole run
    std::uint64_t texture_uploads = 0; // over the whole run
    std::uint32_t passes = 0;          // cameras drawn in the last frame
    std::uint32_t draw_calls = 0;      // in the last frame, shadow passes included
};

class Renderer {
public:
    // Needs a current OpenGL 3.3 core context; null (and one log line) when the shaders or
    // buffers cannot be made.
    static std::unique_ptr<Renderer> create();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Uploads meshes and images added or changed since the previous call.
    void sync(Assets<Mesh>& meshes, Assets<Image>& images);
    // Draws the frame's active cameras. Leaves the window's framebuffer bound with its full
    // viewport, depth test and blending off.
    void render(const RenderFrame& frame, const Assets<StandardMaterial>& materials,
                const Assets<Image>& images);

    GpuImages& gpu_images() { return images_; }
    const MeshSync& meshes() const { return mesh_sync_; }
    RenderStats stats() const;
    const FramePlan& last_plan() const { return plan_; }

    struct Gl; // GL objects, private to the implementation

private:
    Renderer();
    std::unique_ptr<Gl> gl_;
    GpuImages images_;
    MeshSync mesh_sync_;
    FramePlan plan_;
    RenderStats stats_;
};

} // namespace engine
