/*
 * Draws frames with OpenGL: create() builds the programs and shared objects, sync() brings meshes
 * and images to the GPU, and render() turns a RenderFrame into draw calls. plan_frame() first
 * sorts the items into camera passes. A pass may fill the shared sun shadow map, then draws lit
 * geometry into a multisampled HDR target, resolves it, and composites the result into a window or
 * image framebuffer. The Gl struct owns the mesh buffers, programs and off-screen targets that
 * these steps share. Meshes have to be synced before they can appear, and a GL context must be
 * current throughout.
 */
#include "engine/render/renderer.hpp"

#include "engine/log/log.hpp"

#include "gl/shader.hpp"
#include "render/shaders.hpp"
#include <SDL.h>
#include <algorithm>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

constexpr int msaa_samples = 4;
// Must equal the size of the u_point_* arrays in standard_fs, since render() uploads up to this
// many elements.
constexpr int max_point_lights = 8;

// Uniform locations of the standard program (the depth program uses the vertex half).
struct StandardUniforms {
    GLint model, normal_matrix, view_proj, uv_transform, skinned, joints;
    GLint base_color, has_texture, texture, emissive, roughness, metallic, reflectance, unlit,
        alpha_mode, alpha_cutoff;
    GLint camera_pos, exposure, ambient, sun_on, sun_to_light, sun_color, point_count,
        point_pos_range, point_color_radius;
    GLint shadows_on, receive_shadows, shadow_map, light_view_proj, shadow_depth_bias,
        shadow_normal_bias, shadow_texel;

    // Looks up the names in program p. A uniform the linker dropped yields -1, and GL silently
    // ignores writes to location -1, so one struct serves both the lit and the depth program. For
    // an array such as u_joints the plain name gives the location of element 0.
    void find(GLuint p) {
        auto l = [p](const char* n) { return glGetUniformLocation(p, n); };
        model = l("u_model");
        normal_matrix = l("u_normal_matrix");
        view_proj = l("u_view_proj");
        uv_transform = l("u_uv_transform");
        skinned = l("u_skinned");
        joints = l("u_joints");
        base_color = l("u_base_color");
        has_texture = l("u_has_texture");
        texture = l("u_texture");
        emissive = l("u_emissive");
        roughness = l("u_roughness");
        metallic = l("u_metallic");
        reflectance = l("u_reflectance");
        unlit = l("u_unlit");
        alpha_mode = l("u_alpha_mode");
        alpha_cutoff = l("u_alpha_cutoff");
        camera_pos = l("u_camera_pos");
        exposure = l("u_exposure");
        ambient = l("u_ambient");
        sun_on = l("u_sun_on");
        sun_to_light = l("u_sun_to_light");
        sun_color = l("u_sun_color");
        point_count = l("u_point_count");
        point_pos_range = l("u_point_pos_range");
        point_color_radius = l("u_point_color_radius");
        shadows_on = l("u_shadows_on");
        receive_shadows = l("u_receive_shadows");
        shadow_map = l("u_shadow_map");
        light_view_proj = l("u_light_view_proj");
        shadow_depth_bias = l("u_shadow_depth_bias");
        shadow_normal_bias = l("u_shadow_normal_bias");
        shadow_texel = l("u_shadow_texel");
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Allocated sizes in bytes. They only grow, so a mesh that shrinks keeps its larger store.
    std::size_t vbo_capacity = 0, ibo_capacity = 0;
    // Describes the data last uploaded; draws take the index type and count from here.
    MeshLayout layout;
};

// Off-screen HDR colour and depth of one target size: drawn multisampled, resolved for the
// composite pass.
struct HdrTarget {
    // Multisampled renderbuffers that geometry is drawn into; the depth is never resolved.
    GLuint ms_fbo = 0, ms_color = 0, ms_depth = 0;
    // Single-sample texture that receives the resolved colour and is read by the composite
    // program.
    GLuint fbo = 0, color = 0;
};

// Drops alpha and converts to linear, because light colours are multiplied and summed in the
// shader.
glm::vec3 linear_rgb(Color c) {
    Color l = to_linear(c);
    return {l.r, l.g, l.b};
}

} // namespace

// Holds the GL names behind Renderer and acts as the uploader that mesh_sync_ calls back into.
// Meshes are keyed by handle and HDR targets by pixel size, so cameras of equal size share one
// target in turn.
struct Renderer::Gl : MeshUploader {
    GLuint standard = 0, depth = 0, composite = 0;
    // su belongs to the standard program and du to the depth program; locations are not
    // interchangeable between programs.
    StandardUniforms su{}, du{};
    GLint comp_hdr = -1, comp_clear = -1, comp_flip = -1, comp_height = -1;
    GLuint empty_vao = 0;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    std::unordered_map<Handle<Mesh>, GpuMesh> meshes;
    std::map<std::pair<std::uint32_t, std::uint32_t>, HdrTarget> hdr;

    ~Gl() override {
        // Without a context (torn down first at exit) there is nothing left to free.
        if (!SDL_GL_GetCurrentContext()) return;
        for (auto& [h, m] : meshes)
            free_mesh(m);
        for (auto& [s, t] : hdr)
            free_hdr(t);
        // These names are still zero when create() gives up early and drops the half-built object.
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        if (standard) glDeleteProgram(standard);
        if (depth) glDeleteProgram(depth);
        if (composite) glDeleteProgram(composite);
    }

    // The names stay in the struct after deletion, so the caller must discard it, as release()
    // does by erasing the entry.
    static void free_mesh(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    static void free_hdr(HdrTarget& t) {
        glDeleteFramebuffers(1, &t.ms_fbo);
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.ms_color);
        glDeleteRenderbuffers(1, &t.ms_depth);
        glDeleteTextures(1, &t.color);
    }

    // Creates the buffers on first sight of a handle and reuses them afterwards. The vertex buffer
    // holds one contiguous block per attribute rather than interleaved vertices, at the offsets
    // given by the layout.
    void upload(Handle<Mesh> handle, const Mesh& mesh, const MeshLayout& l) override {
        GpuMesh& g = meshes[handle];
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Orphan the old storage so a mesh rewritten every frame does not stall on the GPU.
        g.vbo_capacity = std::max(g.vbo_capacity, l.vertex_bytes);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vbo_capacity), nullptr, GL_DYNAMIC_DRAW);
        // Copies one attribute block and points the bound vertex array at it. An absent attribute
        // has its array disabled, which makes the shader read the constant set in create(); the
        // explicit disable matters when an earlier upload of the same mesh had that attribute.
        // Stride 0 means tightly packed.
        auto block = [&](GLuint loc, std::size_t offset, const auto& data, GLint comps, GLenum type,
                         bool integer) {
            if (offset == MeshLayout::absent) {
                glDisableVertexAttribArray(loc);
                return;
            }
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset),
                            GLsizeiptr(data.size() * sizeof(data[0])), data.data());
            glEnableVertexAttribArray(loc);
            auto ptr = reinterpret_cast<const void*>(offset);
            if (integer)
                glVertexAttribIPointer(loc, comps, type, 0, ptr);
            else
                glVertexAttribPointer(loc, comps, type, GL_FALSE, 0, ptr);
        };
        block(0, l.position_offset, mesh.positions, 3, GL_FLOAT, false);
        block(1, l.normal_offset, mesh.normals, 3, GL_FLOAT, false);
        block(2, l.uv0_offset, mesh.uv0, 2, GL_FLOAT, false);
        block(3, l.color_offset, mesh.colors, 4, GL_FLOAT, false);
        // Joint indices go through the integer pointer call because the shader declares them as
        // uvec4; the float variant would convert them.
        block(4, l.joints_offset, mesh.joints, 4, GL_UNSIGNED_SHORT, true);
        block(5, l.weights_offset, mesh.weights, 4, GL_FLOAT, false);
        // The element buffer binding is recorded in the vertex array object, so this must happen
        // while g.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        auto indices = [&](const auto& v) {
            std::size_t bytes = v.size() * sizeof(v[0]);
            g.ibo_capacity = std::max(g.ibo_capacity, bytes);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.ibo_capacity), nullptr,
                         GL_DYNAMIC_DRAW);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v.data());
        };
        // A mesh without indices matches neither case and leaves the index buffer alone; its draw
        // uses glDrawArrays.
        if (auto* i16 = std::get_if<Indices16>(&mesh.indices))
            indices(*i16);
        else if (auto* i32 = std::get_if<Indices32>(&mesh.indices))
            indices(*i32);
        glBindVertexArray(0);
        g.layout = l;
    }

    // Unknown handles are ignored, so releasing a mesh that was never uploaded does nothing.
    void release(Handle<Mesh> handle) override {
        auto it = meshes.find(handle);
        if (it == meshes.end()) return;
        free_mesh(it->second);
        meshes.erase(it);
    }

    // Returns the cached target of this size or builds one, and gives null if the driver refuses
    // it. A failure is not cached, so the next request tries again. The pointer stays valid until
    // a later call empties the cache, so use it within one pass. Building a target changes the
    // framebuffer binding, which callers must set themselves.
    HdrTarget* hdr_target(glm::uvec2 size) {
        auto key = std::make_pair(size.x, size.y);
        auto it = hdr.find(key);
        if (it != hdr.end()) return &it->second;
        HdrTarget t;
        GLsizei w = GLsizei(size.x), h = GLsizei(size.y);
        glGenRenderbuffers(1, &t.ms_color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.ms_color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_samples, GL_RGBA16F, w, h);
        glGenRenderbuffers(1, &t.ms_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.ms_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &t.ms_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.ms_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  t.ms_color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.ms_depth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        // Same format and size as the multisampled colour, as a resolving blit requires.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) {
            log::error("render", "no " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                                     " HDR target");
            free_hdr(t);
            return nullptr;
        }
        // A few sizes live at once (window, thumbnails, detail view); drop stale ones on resize.
        if (hdr.size() >= 8) {
            // Every cached size goes, including ones still in use, which are rebuilt on demand:
            // with eight sizes stored, a request for a ninth leaves just that one.
            for (auto& [s, old] : hdr)
                free_hdr(old);
            hdr.clear();
        }
        return &hdr.emplace(key, t).first->second;
    }
};

// The constructor and destructor are defined here because destroying gl_ needs the complete Gl
// type.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// Needs a current GL context. Returns null if a program fails to link or the shadow framebuffer is
// incomplete; the local Gl then frees whatever was already made.
std::unique_ptr<Renderer> Renderer::create() {
    std::unique_ptr<Renderer> r(new Renderer());
    auto gl = std::make_unique<Gl>();
    gl->standard = engine::gl::link_program(shaders::standard_vs, shaders::standard_fs, "render");
    gl->depth = engine::gl::link_program(shaders::standard_vs, shaders::depth_fs, "render");
    gl->composite =
        engine::gl::link_program(shaders::composite_vs, shaders::composite_fs, "render");
    if (!gl->standard || !gl->depth || !gl->composite) return nullptr;
    gl->su.find(gl->standard);
    gl->du.find(gl->depth);
    gl->comp_hdr = glGetUniformLocation(gl->composite, "u_hdr");
    gl->comp_clear = glGetUniformLocation(gl->composite, "u_clear");
    gl->comp_flip = glGetUniformLocation(gl->composite, "u_flip_y");
    gl->comp_height = glGetUniformLocation(gl->composite, "u_height");
    // A core profile context refuses to draw without a vertex array bound, even when the composite
    // shader reads no attributes.
    glGenVertexArrays(1, &gl->empty_vao);

    glGenTextures(1, &gl->shadow_tex);
    glBindTexture(GL_TEXTURE_2D, gl->shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_map_size, shadow_map_size, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The 3x3 filter in standard_fs may step one texel past the border; clamping keeps it from
    // wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what a sampler2DShadow needs: a lookup returns the result of testing the
    // reference depth against the stored one, with 1 meaning lit under GL_LEQUAL.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &gl->shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gl->shadow_tex, 0);
    // There is no colour attachment, so colour drawing and reading are turned off; GL 3.3 would
    // otherwise report the framebuffer as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::error("render", "no shadow map framebuffer");
        return nullptr;
    }

    // Values of attributes a mesh does not have.
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);
    // White leaves the material colour unchanged, since the fragment shader multiplies the two.
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttribI4ui(4, 0, 0, 0, 0);
    // Weights summing to zero make the vertex shader keep its identity skin matrix.
    glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 0.0f);
    r->gl_ = std::move(gl);
    return r;
}

// Calls back into Gl::upload() and Gl::release() for meshes. Run it before render(): a mesh
// without GPU buffers is skipped there, and a material whose texture name is zero is drawn with
// its plain colour.
void Renderer::sync(Assets<Mesh>& meshes, Assets<Image>& images) {
    mesh_sync_.sync(meshes, *gl_);
    images_.sync(images);
}

// Combines the pass and draw counts of the last render() with the upload counts kept by the two
// sync objects.
RenderStats Renderer::stats() const {
    RenderStats s = stats_;
    s.mesh_uploads = mesh_sync_.stats().uploads;
    s.texture_uploads = images_.uploads();
    return s;
}

void Renderer::render(const RenderFrame& frame, const Assets<StandardMaterial>& materials,
                      const Assets<Image>& images) {
    Gl& gl = *gl_;
    plan_frame(frame, materials, images, mesh_sync_, plan_);
    stats_.passes = plan_.pass_count;
    stats_.draw_calls = 0;
    // Stands in for missing materials; it must outlive the lambdas below, which hand out pointers
    // to it.
    const StandardMaterial fallback{};

    // Sets the per-item uniforms and returns the mesh to draw, or null if it has no GPU buffers.
    // The program that u was looked up from must be current, because glUniform calls act on the
    // bound program.
    auto draw_mesh = [&](const DrawItem& item, const StandardUniforms& u) -> const GpuMesh* {
        auto it = gl.meshes.find(item.mesh);
        if (it == gl.meshes.end()) return nullptr;
        const GpuMesh& g = it->second;
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.world));
        // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2
        // multiplies the normal's x by 0.5, and the shader normalises afterwards.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.world)));
        glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
        // Skinning needs joint data in the mesh and a range that lies inside joint_matrices. With
        // offset 10 and count 5, 15 matrices are enough, while 14 make the item draw unskinned.
        // The sum is widened to size_t before it is compared.
        bool skinned =
            item.joint_count > 0 && g.layout.joints_offset != MeshLayout::absent &&
            std::size_t(item.joint_offset) + item.joint_count <= frame.joint_matrices.size();
        // Set for each item, so that a rigid mesh does not inherit skinning from the one before
        // it. The upload below stops at 64 matrices, the size of u_joints.
        glUniform1i(u.skinned, skinned);
        if (skinned)
            glUniformMatrix4fv(u.joints, GLsizei(std::min<std::uint32_t>(item.joint_count, 64)),
                               GL_FALSE, glm::value_ptr(frame.joint_matrices[item.joint_offset]));
        return &g;
    };
    // Draws with the current program. Without indices, index_count serves as the number of
    // vertices.
    auto issue = [&](const GpuMesh& g) {
        glBindVertexArray(g.vao);
        const MeshLayout& l = g.layout;
        if (l.index_type == IndexType::None)
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(l.index_count));
        else
            glDrawElements(GL_TRIANGLES, GLsizei(l.index_count),
                           l.index_type == IndexType::U16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           nullptr);
        // Counts shadow and lit draws alike, so an item drawn in both adds two; the composite
        // triangle is not counted.
        ++stats_.draw_calls;
    };
    auto material_of = [&](const DrawItem& item) {
        const StandardMaterial* m = materials.get(item.material);
        return m ? m : &fallback;
    };
    auto set_culling = [](bool double_sided) {
        if (double_sided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
    };

    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // composite_fs encodes sRGB itself, and a second conversion by GL would brighten the image.
    glDisable(GL_FRAMEBUFFER_SRGB);
    for (std::uint32_t pi = 0; pi < plan_.pass_count; ++pi) {
        const CameraPass& pass = plan_.passes[pi];
        const CameraView& cv = frame.cameras[pass.camera];
        // Framebuffer 0 is the window; any other value is an image target.
        GLuint target_fb = 0;
        if (!cv.camera.target.is_window()) {
            target_fb = images_.framebuffer(*cv.camera.target.image);
            if (!target_fb) continue; // not uploaded (yet)
        }
        HdrTarget* hdr = gl.hdr_target(pass.size);
        if (!hdr) continue;

        // Shadow map of the sun around this camera's focus.
        if (pass.shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, gl.shadow_fbo);
            glViewport(0, 0, shadow_map_size, shadow_map_size);
            glEnable(GL_DEPTH_TEST);
            // glClear obeys the depth mask, so writing must be enabled before the clear below.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glClear(GL_DEPTH_BUFFER_BIT);
            glUseProgram(gl.depth);
            glUniformMatrix4fv(gl.du.view_proj, 1, GL_FALSE,
                               glm::value_ptr(pass.light_view_projection));
            // Casters, like the opaque and blended lists, are indices into frame.items.
            for (std::uint32_t i : pass.casters) {
                const DrawItem& item = frame.items[i];
                const StandardMaterial* mat = material_of(item);
                set_culling(mat->double_sided);
                if (const GpuMesh* g = draw_mesh(item, gl.du)) issue(*g);
            }
        }

        glBindFramebuffer(GL_FRAMEBUFFER, hdr->ms_fbo);
        glViewport(0, 0, GLsizei(pass.size.x), GLsizei(pass.size.y));
        glDepthMask(GL_TRUE);
        // Alpha 0 marks pixels nothing was drawn on; the clear colour is added in the composite
        // pass, so it bypasses exposure and tonemapping.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glUseProgram(gl.standard);
        const StandardUniforms& u = gl.su;
        glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, glm::value_ptr(pass.view_projection));
        glUniform3fv(u.camera_pos, 1, glm::value_ptr(pass.position));
        glUniform1f(u.exposure, pass.exposure);
        glm::vec3 ambient = linear_rgb(frame.ambient.color) * frame.ambient.brightness;
        glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
        glUniform1i(u.sun_on, frame.sun.has_value());
        if (frame.sun) {
            glm::vec3 d = frame.sun->direction;
            // The light's direction points away from the sun and the shader wants the opposite as
            // a unit vector: (0, -2, 0) becomes (0, 1, 0). A zero direction cannot be normalised,
            // so it falls back to straight up.
            glm::vec3 to_light = glm::length(d) > 0.0f ? -glm::normalize(d) : glm::vec3(0, 1, 0);
            glUniform3fv(u.sun_to_light, 1, glm::value_ptr(to_light));
            glm::vec3 c = linear_rgb(frame.sun->light.color) * frame.sun->light.illuminance;
            glUniform3fv(u.sun_color, 1, glm::value_ptr(c));
            glUniform1f(u.shadow_depth_bias, frame.sun->light.shadow_depth_bias);
            // Scales the bias from shadow texels to world units: 1.5 texels of 0.02 units give
            // 0.03.
            glUniform1f(u.shadow_normal_bias,
                        frame.sun->light.shadow_normal_bias * pass.shadow_texel_size);
        }
        // Lights beyond the limit are left out in list order: of 11, the first 8 are used.
        int points = std::min<int>(int(frame.point_lights.size()), max_point_lights);
        glm::vec4 pos_range[max_point_lights], color_radius[max_point_lights];
        for (int i = 0; i < points; ++i) {
            const PointLightView& p = frame.point_lights[std::size_t(i)];
            // The shader divides by the squared range, so it is kept above zero.
            pos_range[i] = glm::vec4(p.position, std::max(p.light.range, 1e-3f));
            // Lumens over the whole sphere to candela.
            glm::vec3 cd = linear_rgb(p.light.color) * (p.light.intensity / (4.0f * 3.14159265f));
            // For example, 1256.64 lumens of white light arrive as about 100 candela in rgb.
            color_radius[i] = glm::vec4(cd, p.light.radius);
        }
        // Sent even when zero, since uniforms keep their value from the previous pass. The arrays
        // are uploaded only when they have filled entries.
        glUniform1i(u.point_count, points);
        if (points > 0) {
            glUniform4fv(u.point_pos_range, points, glm::value_ptr(pos_range[0]));
            glUniform4fv(u.point_color_radius, points, glm::value_ptr(color_radius[0]));
        }
        glUniform1i(u.shadows_on, pass.shadows);
        glUniformMatrix4fv(u.light_view_proj, 1, GL_FALSE,
                           glm::value_ptr(pass.light_view_projection));
        glUniform1f(u.shadow_texel, 1.0f / float(shadow_map_size));
        // The two samplers differ in type, and GL rejects draws in which such samplers share a
        // texture unit.
        glUniform1i(u.texture, 0);
        glUniform1i(u.shadow_map, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gl.shadow_tex);
        // Unit 0 stays active because draw_lit and the composite step bind their textures without
        // selecting a unit.
        glActiveTexture(GL_TEXTURE0);

        // Sets all material uniforms for each item, so nothing carries over from the item before.
        // Relies on the standard program being current.
        auto draw_lit = [&](std::uint32_t i) {
            const DrawItem& item = frame.items[i];
            const StandardMaterial* m = material_of(item);
            set_culling(m->double_sided);
            Color base = to_linear(m->base_color);
            glUniform4f(u.base_color, base.r, base.g, base.b, base.a);
            GLuint tex = m->base_color_texture ? images_.texture(*m->base_color_texture) : 0;
            glUniform1i(u.has_texture, tex != 0);
            glBindTexture(GL_TEXTURE_2D, tex);
            glUniform3fv(u.emissive, 1, glm::value_ptr(linear_rgb(m->emissive)));
            glUniform1f(u.roughness, m->perceptual_roughness);
            glUniform1f(u.metallic, m->metallic);
            glUniform1f(u.reflectance, m->reflectance);
            glUniform1i(u.unlit, m->unlit);
            // The enum's values must match the numbers tested in standard_fs: 0 opaque, 1 mask, 2
            // blend.
            glUniform1i(u.alpha_mode, int(m->alpha_mode));
            glUniform1f(u.alpha_cutoff, m->alpha_cutoff);
            glUniformMatrix3fv(u.uv_transform, 1, GL_FALSE, glm::value_ptr(m->uv_transform));
            glUniform1i(u.receive_shadows, item.receives_shadows);
            if (const GpuMesh* g = draw_mesh(item, u)) issue(*g);
        };
        glDisable(GL_BLEND);
        for (std::uint32_t i : pass.opaque)
            draw_lit(i);
        if (!pass.blended.empty()) {
            glEnable(GL_BLEND);
            // Colour is weighted by alpha, but alpha itself is added with factor one so that it
            // accumulates as coverage. Two layers of 0.5 over an empty pixel give 0.5, then 0.5 +
            // 0.5 * 0.5 = 0.75, which the composite shader relies on.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            // Blended items are still tested against opaque depth but do not write it, so they
            // cannot hide one another; they are drawn in the order of the plan.
            glDepthMask(GL_FALSE);
            for (std::uint32_t i : pass.blended)
                draw_lit(i);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }

        // Resolve, then tonemap over the clear colour into the target.
        GLsizei w = GLsizei(pass.size.x), h = GLsizei(pass.size.y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, hdr->ms_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr->fbo);
        // A multisample resolve needs source and destination rectangles of equal size.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Binds both the read and draw points again, which the blit had split.
        glBindFramebuffer(GL_FRAMEBUFFER, target_fb);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(gl.composite);
        glBindTexture(GL_TEXTURE_2D, hdr->color);
        glUniform1i(gl.comp_hdr, 0);
        Color clear = to_linear(pass.clear);
        glUniform4f(gl.comp_clear, clear.r, clear.g, clear.b, clear.a);
        // Image targets are written with their rows reversed, and the window is not.
        glUniform1i(gl.comp_flip, target_fb != 0);
        glUniform1i(gl.comp_height, h);
        glBindVertexArray(gl.empty_vao);
        // Blending is off, so the triangle replaces the target's pixels over the whole pass
        // viewport.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Leaves GL in a plain state for whatever draws next, with the depth mask on so that later
    // depth clears work.
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(frame.window_size.x), GLsizei(frame.window_size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

} // namespace engine
