/*
 * Draws batches of UI triangles with OpenGL through one shader program and keeps the glyph atlas
 * texture in step with its CPU pixels. create() builds the program, vertex layout and textures,
 * and returns null if linking fails; a GL context has to be current for all of it. sync_atlas()
 * must run before a draw that uses new glyphs, because draw() just binds what the atlas texture
 * holds. Rounded corners, borders and edge smoothing are computed per fragment from values carried
 * in the vertices.
 */
#include "engine/ui/ui_renderer.hpp"

#include "gl/shader.hpp"

#include <epoxy/gl.h>

#include <cstddef>

namespace engine::ui {

namespace {

// Maps framebuffer pixels with y down to clip space with y up: in an 800 by 600 viewport (0, 0)
// becomes (-1, 1) and (800, 600) becomes (1, -1). Flat outputs come from one vertex of a triangle,
// so all vertices of a box must carry the same values.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec2 a_half;
layout(location = 4) in vec4 a_radius;
layout(location = 5) in vec4 a_border;
layout(location = 6) in vec4 a_color;
layout(location = 7) in vec4 a_bl;
layout(location = 8) in vec4 a_bt;
layout(location = 9) in vec4 a_br;
layout(location = 10) in vec4 a_bb;
layout(location = 11) in float a_mode;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec2 v_local;
flat out vec2 v_half;
flat out vec4 v_radius;
flat out vec4 v_border;
flat out vec4 v_color;
flat out vec4 v_bl;
flat out vec4 v_bt;
flat out vec4 v_br;
flat out vec4 v_bb;
flat out float v_mode;
void main() {
    vec2 ndc = a_pos / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = a_uv; v_local = a_local; v_half = a_half; v_radius = a_radius; v_border = a_border;
    v_color = a_color; v_bl = a_bl; v_bt = a_bt; v_br = a_br; v_bb = a_bb; v_mode = a_mode;
}
)";

// v_mode picks the source: 0 plain color, 1 image, 2 image encoded to sRGB, 3 glyph coverage,
// which skips the box maths. Coverage ramps over one pixel: distance 0 gives 0.5, and -0.5 gives
// 1. An inner corner radius loses the larger of its two border widths, so 8 with left 2 and top 3
// leaves 5. Where borders meet, the smaller distance-to-width ratio wins: at (1, 1) with left 2
// and top 4, 0.25 beats 0.5 and the top color shows.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec2 v_local;
flat in vec2 v_half;
flat in vec4 v_radius;
flat in vec4 v_border;
flat in vec4 v_color;
flat in vec4 v_bl;
flat in vec4 v_bt;
flat in vec4 v_br;
flat in vec4 v_bb;
flat in float v_mode;
uniform sampler2D u_atlas;
uniform sampler2D u_image;
out vec4 o_color;

// Signed distance to a box of half size b with corner radii r (tl, tr, br, bl), y down.
float sd_box(vec2 p, vec2 b, vec4 r) {
    float rad = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - b + rad;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rad;
}

vec3 encode_srgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

vec4 premul(vec4 c) { return vec4(c.rgb * c.a, c.a); }

void main() {
    if (v_mode > 2.5) {
        float a = texture(u_atlas, v_uv).r;
        o_color = premul(vec4(v_color.rgb, v_color.a * a));
        return;
    }
    vec4 fill = v_color;
    if (v_mode > 0.5) {
        vec4 t = texture(u_image, v_uv);
        if (v_mode > 1.5) t.rgb = encode_srgb(t.rgb);
        fill *= t;
    }
    float d_out = sd_box(v_local, v_half, v_radius);
    // Inner edge: the box shrunk by the border widths (l, t, r, b).
    vec4 w = v_border;
    vec2 in_half = max(v_half - vec2(w.x + w.z, w.y + w.w) * 0.5, vec2(0.0));
    vec2 in_off = vec2(w.x - w.z, w.y - w.w) * 0.5;
    vec4 in_r = max(v_radius - vec4(max(w.x, w.y), max(w.z, w.y), max(w.z, w.w), max(w.x, w.w)),
                    vec4(0.0));
    float d_in = sd_box(v_local - in_off, in_half, in_r);
    float cov_out = clamp(0.5 - d_out, 0.0, 1.0);
    float cov_in = (w.x + w.y + w.z + w.w) > 0.0 ? clamp(0.5 - d_in, 0.0, 1.0) : 1.0;
    // The border side is the one whose edge is nearest relative to its width.
    vec2 p = v_local + v_half;
    vec2 size = v_half * 2.0;
    float big = 1e9;
    float dl = w.x > 0.0 ? p.x / w.x : big;
    float dt = w.y > 0.0 ? p.y / w.y : big;
    float dr = w.z > 0.0 ? (size.x - p.x) / w.z : big;
    float db = w.w > 0.0 ? (size.y - p.y) / w.w : big;
    vec4 bc = v_bl;
    float m = dl;
    if (dt < m) { m = dt; bc = v_bt; }
    if (dr < m) { m = dr; bc = v_br; }
    if (db < m) { m = db; bc = v_bb; }
    o_color = mix(premul(bc), premul(fill), cov_in) * cov_out;
}
)";

} // namespace

std::unique_ptr<UiRenderer> UiRenderer::create() {
    const GLuint program = gl::link_program(kVertex, kFragment, "ui");
    if (!program) return nullptr;
    std::unique_ptr<UiRenderer> r(new UiRenderer());
    r->program_ = program;
    r->u_viewport_ = glGetUniformLocation(r->program_, "u_viewport");
    // glUniform1i acts on the program in use, so it is bound first. The program remembers the
    // sampler units, which must match the ones draw() binds: 0 for the atlas, 1 for the image.
    glUseProgram(r->program_);
    glUniform1i(glGetUniformLocation(r->program_, "u_atlas"), 0);
    glUniform1i(glGetUniformLocation(r->program_, "u_image"), 1);

    glGenVertexArrays(1, &r->vao_);
    glGenBuffers(1, &r->vbo_);
    glGenBuffers(1, &r->ibo_);
    glBindVertexArray(r->vao_);
    // Both buffers are bound before the attributes are set: glVertexAttribPointer records the
    // current array buffer, and the vertex array remembers the index buffer.
    glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    auto attr = [&](GLuint loc, GLint n, GLenum type, bool norm, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attr(0, 2, GL_FLOAT, false, offsetof(UiVertex, pos));
    attr(1, 2, GL_FLOAT, false, offsetof(UiVertex, uv));
    attr(2, 2, GL_FLOAT, false, offsetof(UiVertex, local));
    attr(3, 2, GL_FLOAT, false, offsetof(UiVertex, half));
    attr(4, 4, GL_FLOAT, false, offsetof(UiVertex, radius));
    attr(5, 4, GL_FLOAT, false, offsetof(UiVertex, border));
    attr(6, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color));
    // The border colors lie side by side, so locations 7 to 10 read byte offsets 0, 4, 8 and 12
    // for left, top, right and bottom.
    for (GLuint i = 0; i < 4; ++i)
        attr(7 + i, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, border_color) + 4 * i);
    attr(11, 1, GL_FLOAT, false, offsetof(UiVertex, mode));
    glBindVertexArray(0);

    glGenTextures(1, &r->atlas_tex_);
    glGenTextures(1, &r->white_tex_);
    glBindTexture(GL_TEXTURE_2D, r->white_tex_);
    // Multiplying by this white texel leaves the fill color unchanged when a batch has no texture.
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return r;
}

UiRenderer::~UiRenderer() {
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteTextures(1, &atlas_tex_);
    glDeleteTextures(1, &white_tex_);
}

// Returns whether anything was uploaded. A new generation or size replaces the whole texture, even
// if there is a dirty rectangle too; otherwise just that rectangle goes up.
bool UiRenderer::sync_atlas(GlyphAtlas& atlas) {
    const auto dirty = atlas.take_dirty();
    const bool resized = atlas.generation() != atlas_generation_ || atlas.width() != atlas_w_ ||
                         atlas.height() != atlas_h_;
    if (!dirty && !resized) return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_tex_);
    // Rows of one-byte texels need not be a multiple of 4 long, as GL's default alignment would
    // have it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (resized) {
        atlas_w_ = atlas.width();
        atlas_h_ = atlas.height();
        atlas_generation_ = atlas.generation();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_w_, atlas_h_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.pixels().data());
        // The default minifying filter wants mipmaps; with none uploaded the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        // Makes GL step a full atlas row between lines of the rectangle. At width 512, a rectangle
        // at (10, 3) starts at byte 3 * 512 + 10 = 1546. This is global state, so it goes back to
        // 0 afterwards.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, atlas_w_);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, dirty->x, dirty->y, dirty->w, dirty->h, GL_RED, GL_UNSIGNED_BYTE,
            atlas.pixels().data() +
                static_cast<std::size_t>(dirty->y) * static_cast<std::size_t>(atlas_w_) +
                static_cast<std::size_t>(dirty->x));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ++atlas_uploads_;
    return true;
}

// Batches are drawn in list order without a depth test, so later ones cover earlier ones. Blending
// is switched off again at the end, but the depth test, culling and scissor test stay disabled for
// the caller.
void UiRenderer::draw(const UiGeometry& g, glm::ivec2 fb) {
    last_draw_calls_ = 0;
    if (g.indices.empty() || fb.x <= 0 || fb.y <= 0) return;
    glViewport(0, 0, fb.x, fb.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The shader's colors are stored as written; a conversion by GL would encode the image of mode
    // 2 twice.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    // The shader's output is already multiplied by alpha, so the source factor is one.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(u_viewport_, static_cast<float>(fb.x), static_cast<float>(fb.y));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(UiVertex)),
                 g.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
                 g.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_tex_);
    for (const UiBatch& b : g.batches) {
        if (b.index_count == 0) continue;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.texture.gl_name ? b.texture.gl_name : white_tex_);
        // The offset is in bytes of 32-bit indices: first index 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t{b.first_index} * 4));
        ++last_draw_calls_;
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
}

} // namespace engine::ui
