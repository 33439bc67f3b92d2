/*
 * Holds the GLSL sources that Renderer::create() links into three programs. standard_vs is linked
 * twice, with standard_fs for lit drawing and with depth_fs for the shadow map, so a skinned mesh
 * and its shadow move alike. Colours stay linear until composite_fs tonemaps and encodes them.
 * Uniform names, attribute locations and array sizes are repeated in renderer.cpp and have to
 * change on both sides together.
 */
#pragma once
// GLSL sources of the renderer's programs.

namespace engine::shaders {

// Skins, then places the vertex in the world, then projects it. The blended matrix is divided by
// the weight total, so weights 1, 1, 0, 0 count as one half each; a total near zero leaves the
// vertex unskinned. Joint indices are clamped to 63 to stay inside u_joints. Locations 0 to 5
// match the blocks set up in Gl::upload().
inline constexpr const char* standard_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in uvec4 a_joints;
layout(location = 5) in vec4 a_weights;

uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat3 u_uv_transform;
uniform bool u_skinned;
uniform mat4 u_joints[64];

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;

void main() {
    mat4 skin = mat4(1.0);
    if (u_skinned) {
        float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
        if (total > 1e-6) {
            uvec4 j = min(a_joints, uvec4(63u));
            skin = (a_weights.x * u_joints[j.x] + a_weights.y * u_joints[j.y] +
                    a_weights.z * u_joints[j.z] + a_weights.w * u_joints[j.w]) / total;
        }
    }
    vec4 world = u_model * (skin * vec4(a_position, 1.0));
    v_world = world.xyz;
    v_normal = u_normal_matrix * (mat3(skin) * a_normal);
    v_uv = (u_uv_transform * vec3(a_uv, 1.0)).xy;
    v_color = a_color;
    gl_Position = u_view_proj * world;
}
)";

// Sums sun, point lights and ambient, then applies exposure to the light and the emission; unlit
// materials return before any of this. Reflectance 0.5 gives a non-metal f0 of 0.16 * 0.25 = 0.04.
// The roughness floor keeps the specular peak finite. Point light falloff is inverse square times
// a squared window that reaches zero at the range: at half range the window is 1 - 0.25 * 0.25 =
// 0.9375. Points outside the shadow map count as lit, and nine lookups soften the edges inside it.
inline constexpr const char* standard_fs = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;

uniform vec4 u_base_color;       // linear, straight alpha
uniform bool u_has_texture;
uniform sampler2D u_texture;
uniform vec3 u_emissive;         // linear
uniform float u_roughness;       // perceptual
uniform float u_metallic;
uniform float u_reflectance;
uniform bool u_unlit;
uniform int u_alpha_mode;        // 0 opaque, 1 mask, 2 blend
uniform float u_alpha_cutoff;

uniform vec3 u_camera_pos;
uniform float u_exposure;
uniform vec3 u_ambient;          // colour * brightness, linear
uniform bool u_sun_on;
uniform vec3 u_sun_to_light;     // unit vector towards the sun
uniform vec3 u_sun_color;        // colour * lux, linear

uniform int u_point_count;
uniform vec4 u_point_pos_range[8];
uniform vec4 u_point_color_radius[8]; // rgb: linear colour * candela

uniform bool u_shadows_on;
uniform bool u_receive_shadows;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_light_view_proj;
uniform float u_shadow_depth_bias;   // world units along the light
uniform float u_shadow_normal_bias;  // world units along the normal
uniform float u_shadow_texel;        // in shadow map uv

out vec4 o_color;

const float PI = 3.14159265359;

float d_ggx(float noh, float a) {
    float a2 = a * a;
    float f = (noh * a2 - noh) * noh + 1.0;
    return a2 / (PI * f * f);
}

float v_smith(float nov, float nol, float a) {
    float a2 = a * a;
    float gv = nol * sqrt(nov * nov * (1.0 - a2) + a2);
    float gl = nov * sqrt(nol * nol * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

vec3 f_schlick(vec3 f0, float voh) {
    return f0 + (vec3(1.0) - f0) * pow(1.0 - voh, 5.0);
}

vec3 brdf(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float a) {
    float nol = clamp(dot(n, l), 0.0, 1.0);
    if (nol <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float nov = max(abs(dot(n, v)), 1e-4);
    float noh = clamp(dot(n, h), 0.0, 1.0);
    float voh = clamp(dot(v, h), 0.0, 1.0);
    vec3 spec = d_ggx(noh, a) * v_smith(nov, nol, a) * f_schlick(f0, voh);
    return (diffuse / PI + spec) * nol;
}

// Karis' analytic fit of the split-sum environment term.
vec3 env_brdf(vec3 f0, float perceptual, float nov) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = perceptual * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nov)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

float sun_visibility(vec3 n) {
    if (!u_shadows_on || !u_receive_shadows) return 1.0;
    vec3 p = v_world + n * u_shadow_normal_bias + u_sun_to_light * u_shadow_depth_bias;
    vec4 lp = u_light_view_proj * vec4(p, 1.0);
    vec3 s = lp.xyz / lp.w * 0.5 + 0.5;
    if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(u_shadow_map, vec3(s.xy + vec2(x, y) * u_shadow_texel, s.z));
    return sum / 9.0;
}

void main() {
    vec4 base = u_base_color * v_color;
    if (u_has_texture) base *= texture(u_texture, v_uv);
    if (u_alpha_mode == 1) {
        if (base.a < u_alpha_cutoff) discard;
        base.a = 1.0;
    } else if (u_alpha_mode == 0) {
        base.a = 1.0;
    }
    if (u_unlit) {
        o_color = base;
        return;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_camera_pos - v_world);
    float perceptual = clamp(u_roughness, 0.089, 1.0);
    float a = perceptual * perceptual;
    vec3 f0 = mix(vec3(0.16 * u_reflectance * u_reflectance), base.rgb, u_metallic);
    vec3 diffuse = base.rgb * (1.0 - u_metallic);

    vec3 color = vec3(0.0);
    if (u_sun_on)
        color += brdf(n, v, u_sun_to_light, diffuse, f0, a) * u_sun_color * sun_visibility(n);
    for (int i = 0; i < u_point_count; ++i) {
        vec3 to_light = u_point_pos_range[i].xyz - v_world;
        float d2 = max(dot(to_light, to_light), 1e-4);
        float range = u_point_pos_range[i].w;
        float f = d2 / (range * range);
        float window = clamp(1.0 - f * f, 0.0, 1.0);
        float atten = window * window / d2;
        color += brdf(n, v, to_light * inversesqrt(d2), diffuse, f0, a) *
                 u_point_color_radius[i].rgb * atten;
    }
    float nov = max(abs(dot(n, v)), 1e-4);
    color += (diffuse + env_brdf(f0, perceptual, nov)) * u_ambient;
    color = color * u_exposure + u_emissive * u_exposure;
    o_color = vec4(color, base.a);
}
)";

// Writes no colour, because the shadow pass needs just the depth that rasterisation stores. No
// material alpha is read, so shadows follow the triangles themselves.
inline constexpr const char* depth_fs = R"(#version 330 core
void main() {}
)";

// Builds one triangle from the vertex number alone: (-1, -1), (3, -1) and (-1, 3). It covers the
// whole clip square, and clipping removes the rest.
inline constexpr const char* composite_vs = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The HDR colour arrives multiplied by its coverage, from both blending and the resolve, so it is
// divided by alpha before the filmic curve and multiplied back after. The clear colour fills what
// is left: coverage 0.5 over an opaque clear gives alpha 0.5 + 1 * 0.5 = 1. The output has
// straight alpha, hence the last division, guarded against zero. When flipping at height 600, row
// 0 reads row 599.
inline constexpr const char* composite_fs = R"(#version 330 core
uniform sampler2D u_hdr;
uniform vec4 u_clear;     // linear, straight alpha
uniform bool u_flip_y;
uniform int u_height;
out vec4 o_color;

// ACES filmic curve (Narkowicz fit).
vec3 filmic(vec3 x) {
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 encode_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (u_flip_y) p.y = u_height - 1 - p.y;
    vec4 h = texelFetch(u_hdr, p, 0);
    float a = clamp(h.a, 0.0, 1.0);
    vec3 scene = a > 0.0 ? filmic(max(h.rgb, vec3(0.0)) / max(h.a, 1e-5)) * a : vec3(0.0);
    vec3 premul = scene + u_clear.rgb * u_clear.a * (1.0 - a);
    float alpha = a + u_clear.a * (1.0 - a);
    vec3 straight = alpha > 0.0 ? premul / alpha : vec3(0.0);
    o_color = vec4(encode_srgb(straight), alpha);
}
)";

} // namespace engine::shaders
