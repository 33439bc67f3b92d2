// Draws a small test scene into a real window under Xvfb, saves it as artifacts/render_scene.png
// in the build folder and checks chosen pixels: a textured ground, a box and its shadow, an
// alpha-blended plane, an unlit double-sided arc, a skinned bar bent between two times and a
// render-to-image camera whose picture is shown on a quad.
#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinning.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/ui.hpp"
#include "gui/support/artifacts.hpp"
#include "gui/support/gl_window.hpp"

#include <SDL.h>
#include <cmath>
#include <epoxy/gl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

namespace engine {
namespace {

// Size of the window the fixture opens and of the RGB buffers read from it. The pixel helpers and
// PNG writes rely on rows of W * 3 bytes without padding.
constexpr int W = 640, H = 480;

// Channels lie in 0..1. The weights in luma() add up to 1, so white gives 1; they are applied to
// the values as read, without linearising, which is enough to compare two readings of one picture.
struct Rgb {
    float r, g, b;
    float luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

using test_support::artifacts_dir;
using test_support::GlWindow;

// Points outside the picture are clamped to the nearest edge pixel, so the index stays inside the
// buffer: x = 700 reads column 639. A point that misses the window therefore gives a border colour
// rather than an error.
Rgb at(const std::vector<std::uint8_t>& px, glm::vec2 p) {
    int x = std::clamp(int(p.x), 0, W - 1), y = std::clamp(int(p.y), 0, H - 1);
    const std::uint8_t* c = &px[(std::size_t(y) * W + x) * 3];
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

// Mean over a small square, to step over texture detail and edges.
Rgb mean(const std::vector<std::uint8_t>& px, glm::vec2 p, int r = 2) {
    // Averages (2r + 1) squared samples: 25 for the default r = 2 and 9 for r = 1. Near the
    // border, at() repeats edge pixels, so n is never short.
    Rgb s{0, 0, 0};
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            Rgb c = at(px, p + glm::vec2(dx, dy));
            s.r += c.r, s.g += c.g, s.b += c.b, ++n;
        }
    return {s.r / n, s.g / n, s.b / n};
}

// Appends 24 vertices and 36 indices to what is already there. Faces do not share corners, because
// each needs its own normal for flat shading. Indices start from the current vertex count, so
// several boxes can go into one mesh with one idx list, which the caller then stores in the mesh.
// lo must be below hi on every axis: one negative extent would mirror the box and turn its winding
// round.
void push_box(Mesh& m, glm::vec3 lo, glm::vec3 hi, std::vector<std::uint32_t>& idx) {
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& f : n) {
        // u must not be parallel to the normal, or the cross product below would be zero. The top
        // and bottom faces therefore take x and the others y. For f = (0, 0, 1), u is (0, 1, 0)
        // and v comes out as (-1, 0, 0).
        glm::vec3 u = std::abs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(f, u);
        glm::vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
        // f picks the side, a and b the corner on it, and e scales the unit cube to the box. For
        // lo = (-1, 0, -1) and hi = (1, 2, 1), c is (0, 1, 0) and e is (1, 1, 1), so corner(-1,
        // -1) of the +x face is (1, 0, -1).
        auto corner = [&](float a, float b) { return c + (f + a * u + b * v) * e; };
        std::uint32_t base = std::uint32_t(m.positions.size());
        for (auto [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            m.positions.push_back(corner(a, b));
            m.normals.push_back(f);
            m.uv0.push_back({(a + 1) / 2, (b + 1) / 2});
        }
        // u x v = f, so (0,1,2) runs counter-clockwise seen from outside.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            idx.push_back(base + i);
    }
}

Mesh box(glm::vec3 lo, glm::vec3 hi) {
    Mesh m;
    std::vector<std::uint32_t> idx;
    push_box(m, lo, hi, idx);
    m.indices = Indices32(idx);
    return m;
}

// With a repeating sampler, uv_scale is the number of tiles along a side: quad_xz(12, 12) lays 12
// tiles over 24 units, one for every 2 units.
Mesh quad_xz(float half, float uv_scale) {
    Mesh m;
    m.positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    m.normals.assign(4, {0, 1, 0});
    m.uv0 = {{0, 0}, {uv_scale, 0}, {uv_scale, uv_scale}, {0, uv_scale}};
    // Counter-clockwise seen from above, in agreement with the normals; 0, 1, 2 would make the
    // front face point down.
    m.indices = Indices32{0, 2, 1, 0, 3, 2};
    return m;
}

// Upright quad in the xy plane facing +z, uv (0,0) at its top-left.
Mesh quad_xy(float half) {
    Mesh m;
    m.positions = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    m.normals.assign(4, {0, 0, 1});
    m.uv0 = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.indices = Indices16{0, 1, 2, 0, 2, 3};
    return m;
}

// The game's swing arc: a flat ring sector whose front faces point down.
Mesh arc() {
    Mesh m;
    std::vector<std::uint32_t> idx;
    // Sweeps from -60 to +60 degrees: 2.0943952 is 120 degrees in radians and 1.0471976 is 60.
    // Each step adds an inner vertex at radius 0.7 and an outer one at 1.6. 24 segments need 25
    // pairs, hence the <=.
    for (int i = 0; i <= 24; ++i) {
        float a = (float(i) / 24.0f) * 2.0943952f - 1.0471976f;
        m.positions.push_back({0.7f * std::cos(a), 0, 0.7f * std::sin(a)});
        m.positions.push_back({1.6f * std::cos(a), 0, 1.6f * std::sin(a)});
        m.normals.insert(m.normals.end(), 2, {0, 1, 0});
        m.colors.insert(m.colors.end(), 2, {1, 1, 1, 1});
    }
    // Even indices are inner vertices and odd ones outer, so each segment joins pair i to pair i +
    // 1 with two triangles. Their winding faces -y although the stored normals point up, which is
    // why the arc needs a double-sided material to be seen from above.
    for (std::uint32_t i = 0; i < 24; ++i)
        for (std::uint32_t k : {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2})
            idx.push_back(k);
    m.indices = Indices32(idx);
    return m;
}

// A bar of two segments; the upper one follows joint 1, which pivots at y = 1.
Mesh skinned_bar() {
    Mesh m;
    std::vector<std::uint32_t> idx;
    push_box(m, {-0.2f, 0, -0.2f}, {0.2f, 1, 0.2f}, idx);
    // Must be taken between the two push_box calls: vertices below this count (24) follow joint 0,
    // the rest joint 1. Each vertex has its full weight on one joint and the boxes share no
    // vertices at y = 1, so both halves stay rigid and the bar opens at the pivot instead of
    // stretching.
    std::size_t lower = m.positions.size();
    push_box(m, {-0.2f, 1, -0.2f}, {0.2f, 2, 0.2f}, idx);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        m.joints.push_back(glm::u16vec4(i < lower ? 0 : 1, 0, 0, 0));
        m.weights.push_back({1, 0, 0, 0});
    }
    // 48 vertices fit 16-bit indices, so this mesh uses the narrower index type, unlike box().
    m.indices = Indices16(idx.begin(), idx.end());
    return m;
}

Image ground_texture() {
    Image img;
    img.width = img.height = 16;
    img.data.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The first row and column of the tile are darker, so a repeated texture shows as a
            // grid on the ground.
            bool line = x == 0 || y == 0;
            std::uint8_t* p = &img.data[(y * 16 + x) * 4];
            p[0] = line ? 90 : 110;
            p[1] = line ? 140 : 170;
            p[2] = line ? 60 : 80;
            p[3] = 255;
        }
    // Ground uvs run far past 1 (up to 12), so without repeating, the edge texels would be smeared
    // over most of the quad.
    img.sampler.address_u = img.sampler.address_v = AddressMode::Repeat;
    return img;
}

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The window has to open first because the renderer needs its GL context. A missing
        // display skips the test, while a renderer that cannot be made fails it.
        if (!window.open()) GTEST_SKIP() << "no display: " << SDL_GetError();
        renderer = Renderer::create();
        ASSERT_TRUE(renderer);
    }

    // Declared before renderer and so destroyed after it: the context still exists while the
    // renderer lets go of its GL objects.
    GlWindow window{"render test", W, H};
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RenderScene, DrawsTheTestScene) {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    RenderFrame frame;
    frame.window_size = {W, H};
    frame.ambient = {Color::srgb(0.85f, 0.85f, 0.9f), 320.0f};
    // The game's sun: 12000 lux along (0.351, -0.783, -0.513).
    frame.sun = SunView{{.illuminance = 12000.0f, .shadows_enabled = true},
                        glm::normalize(glm::vec3(0.351f, -0.783f, -0.513f))};

    // Returns an index rather than a reference, since a later push_back may move the items to new
    // storage.
    auto add = [&](Handle<Mesh> m, Handle<StandardMaterial> mat, glm::mat4 world) {
        DrawItem item;
        item.mesh = m;
        item.material = mat;
        item.world = world;
        frame.items.push_back(item);
        return frame.items.size() - 1;
    };
    // Hides the pixel reader of the same name inside this test. Here at() builds a translation
    // matrix, and pixels are sampled through mean().
    auto at = [](glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); };

    auto ground_tex = images.add(ground_texture());
    StandardMaterial ground_mat;
    ground_mat.base_color_texture = ground_tex;
    ground_mat.perceptual_roughness = 1.0f;
    add(meshes.add(quad_xz(12, 12)), materials.add(ground_mat), glm::mat4(1.0f));

    StandardMaterial box_mat;
    box_mat.base_color = Color::srgb(0.8f, 0.75f, 0.7f);
    add(meshes.add(box({-1, 0, -1}, {1, 2, 1})), materials.add(box_mat), glm::mat4(1.0f));

    StandardMaterial glass;
    glass.base_color = Color::srgb(0.1f, 0.2f, 1.0f, 0.5f);
    glass.alpha_mode = AlphaMode::Blend;
    std::size_t glass_item =
        add(meshes.add(quad_xy(1.0f)), materials.add(glass), at({-3.5f, 1.2f, 1.5f}));
    // A shadow from the plane could darken the ground seen through it and disturb the tint check
    // below.
    frame.items[glass_item].casts_shadows = false;

    StandardMaterial arc_mat;
    arc_mat.base_color = Color::srgb(1.0f, 0.95f, 0.6f, 0.55f);
    arc_mat.alpha_mode = AlphaMode::Blend;
    arc_mat.unlit = true;
    arc_mat.double_sided = true;
    add(meshes.add(arc()), materials.add(arc_mat), at({-1.0f, 0.9f, 3.5f}));

    StandardMaterial bar_mat;
    bar_mat.base_color = Color::srgb(0.9f, 0.1f, 0.1f);
    glm::mat4 bar_world = at({3.0f, 0.0f, -2.5f});
    std::size_t bar_item = add(meshes.add(skinned_bar()), materials.add(bar_mat), bar_world);
    auto pose_bar = [&](float angle) {
        // Joint 1 bends about z through its pivot at (0, 1, 0).
        glm::mat4 j0 = bar_world;
        // Works from right to left: turn about the origin, lift to the pivot at y = 1, then place
        // the bar in the world.
        glm::mat4 j1 =
            bar_world * at({0, 1, 0}) * glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1));
        std::vector<glm::mat4> globals = {j0, j1};
        // The inverse bind matrix first moves a vertex into the space of its joint. With a bend of
        // 1.4, (0, 1.8, 0) becomes (0, 0.8, 0), turns to about (-0.79, 0.14, 0) and ends near
        // (-0.79, 1.14, 0) before the bar's own placement.
        std::vector<glm::mat4> ibp = {glm::mat4(1.0f), glm::inverse(at({0, 1, 0}))};
        // The list holds this bar's two matrices alone. Without the clear, a second pose would be
        // appended at index 2 while the item still read the first pose from offset 0.
        frame.joint_matrices.clear();
        append_joint_matrices(bar_world, globals, ibp, frame.joint_matrices);
        frame.items[bar_item].joint_offset = 0;
        frame.items[bar_item].joint_count = 2;
    };

    // Render-to-image camera looking at the box; its picture is shown on a quad.
    auto target = images.add(Image::render_target_square(128));
    StandardMaterial screen_mat;
    screen_mat.base_color_texture = target;
    screen_mat.unlit = true;
    std::size_t screen_item =
        add(meshes.add(quad_xy(1.0f)), materials.add(screen_mat), at({1.5f, 1.3f, 3.5f}));
    frame.items[screen_item].casts_shadows = false;

    Transform eye = Transform::from_xyz(6.0f, 7.0f, 8.0f);
    eye.look_at({0.0f, 0.5f, 0.0f});
    frame.cameras.push_back({Camera{}, {eye.matrix()}});
    Transform img_eye = Transform::from_xyz(-4.0f, 1.5f, -5.0f);
    img_eye.look_at({0.0f, 0.8f, 0.0f});
    Camera img_cam;
    // The negative order puts this camera ahead of the window camera although it is pushed second,
    // so its picture is ready when the quad shows it in the same frame.
    img_cam.order = -1;
    img_cam.target = RenderTarget::to_image(target);
    img_cam.clear_color = Color::srgb(0.15f, 0.15f, 0.18f);
    frame.cameras.push_back({img_cam, {eye.matrix()}});
    // Replaces the window eye's matrix that the push above put in; without this both cameras would
    // look from the same place.
    frame.cameras.back().global = {img_eye.matrix()};

    // One whole frame. The pose comes first so that the render uses its matrices, and sync comes
    // before render so that changed meshes and images are on the GPU. The pixels are read before
    // the swap, after which the back buffer is undefined.
    auto draw = [&](float bend) {
        pose_bar(bend);
        renderer->sync(meshes, images);
        renderer->render(frame, materials, images);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        auto px = window.read();
        window.swap();
        return px;
    };

    auto px = draw(0.0f);
    auto dir = artifacts_dir();
    stbi_write_png((dir / "render_scene.png").c_str(), W, H, 3, px.data(), W * 3);
    // One pass for each of the two cameras; drawing the sun's shadow map is not counted.
    EXPECT_EQ(renderer->stats().passes, 2u);

    const CameraView& cam = frame.cameras[0];
    auto screen = [&](glm::vec3 p) {
        auto v = world_to_viewport(cam.camera, cam.global, {W, H}, p);
        EXPECT_TRUE(v) << p.x << "," << p.y << "," << p.z;
        return v.value_or(glm::vec2(0));
    };

    // Ground: lit and neither black nor blown out with the game's numbers.
    Rgb lit = mean(px, screen({-3.0f, 0.0f, 4.5f}));
    EXPECT_GT(lit.g, 0.35f);
    EXPECT_LT(lit.g, 0.97f);
    // Green leads in both texel colours, (110, 170, 80) and (90, 140, 60), so it must still lead
    // after lighting.
    EXPECT_GT(lit.g, lit.r);
    EXPECT_GT(lit.g, lit.b);
    // The box's shadow falls along the light's travel, away from the lit side.
    Rgb shadow = mean(px, screen({1.3f, 0.0f, -1.68f}));
    // Traced back towards the sun, the sampled point meets the z = -1 side of the box at about
    // (0.83, 1.04, -1), well below the top at 2, so it lies inside the shadow.
    EXPECT_LT(shadow.luma(), 0.7f * lit.luma());
    EXPECT_GT(shadow.luma(), 0.05f); // ambient still lights it

    // The blended plane tints the ground behind it blue without hiding it.
    Rgb glass_px = mean(px, screen({-3.5f, 1.2f, 1.5f}));
    EXPECT_GT(glass_px.b, glass_px.r + 0.1f);
    EXPECT_GT(glass_px.g, 0.15f);

    // The arc is seen from above although its front faces point down.
    Rgb arc_px = mean(px, screen({-1.0f + 1.15f, 0.9f, 3.5f}), 1);
    // The sample sits at radius 1.15, midway between 0.7 and 1.6, and in the middle of the sweep,
    // away from the arc's edges.
    EXPECT_GT(arc_px.r, 0.6f);
    EXPECT_GT(arc_px.r, arc_px.b + 0.15f);

    // The render-to-image camera: upright picture, its own clear colour on top, ground below.
    auto img = renderer->gpu_images().read_back(target);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 128u);
    ASSERT_EQ(img->format, ImageFormat::Bgra8Srgb);
    // Row 2, middle column, four bytes a pixel. The image is stored top row first, so this is the
    // clear colour: 0.18 * 255 is about 46 for blue and 0.15 * 255 about 38 for green and red.
    const std::uint8_t* top = &img->data[(2 * 128 + 64) * 4];
    EXPECT_NEAR(top[0], 46, 2); // B
    EXPECT_NEAR(top[1], 38, 2); // G
    EXPECT_NEAR(top[2], 38, 2); // R
    EXPECT_EQ(top[3], 255);
    const std::uint8_t* bottom = &img->data[(125 * 128 + 64) * 4];
    EXPECT_GT(bottom[1], bottom[0] + 20); // green ground, in BGRA
    // ... and it shows on the quad in the window, the same way up.
    Rgb screen_top = mean(px, screen({1.5f, 2.2f, 3.5f}), 1);
    Rgb screen_bottom = mean(px, screen({1.5f, 0.4f, 3.5f}), 1);
    // The quad spans y = 0.3 to 2.3, so the samples at 2.2 and 0.4 lie just inside its upper and
    // lower edges.
    EXPECT_LT(screen_top.g, 0.3f);
    EXPECT_GT(screen_bottom.g, screen_top.g + 0.1f);

    // The skinned bar bends: its upper segment leaves its place.
    glm::vec2 bar_top = screen({3.0f, 1.8f, -2.5f});
    Rgb before = mean(px, bar_top, 1);
    EXPECT_GT(before.r, before.g + 0.2f);
    // 1.4 rad is about 80 degrees, which lays the upper segment almost flat towards -x and clears
    // the point sampled before.
    auto bent = draw(1.4f);
    stbi_write_png((dir / "render_scene_bent.png").c_str(), W, H, 3, bent.data(), W * 3);
    Rgb after = mean(bent, bar_top, 1);
    EXPECT_LT(after.r, before.r - 0.15f);
    Rgb bar_low = mean(bent, screen({3.0f, 0.5f, -2.5f}), 1);
    EXPECT_GT(bar_low.r, bar_low.g + 0.2f); // the lower segment stays
}

TEST_F(RenderScene, ChangedMeshIsUploadedAgainAndDrawnWhereItNowIs) {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    RenderFrame frame;
    frame.window_size = {W, H};
    frame.sun = SunView{{.illuminance = 12000.0f}, {0, -1, 0}};
    auto mesh = meshes.add(quad_xz(1.0f, 1.0f));
    StandardMaterial white;
    white.unlit = true;
    frame.items.push_back({mesh, materials.add(white)});
    // The small z offset keeps the downward view from being exactly parallel to the y axis, which
    // would leave look_at without a sideways direction.
    Transform eye = Transform::from_xyz(0, 10, 0.001f);
    eye.look_at({0, 0, 0});
    frame.cameras.push_back({Camera{}, {eye.matrix()}});
    frame.clear_color = Color::black();
    auto screen = [&](glm::vec3 p) {
        return *world_to_viewport(Projection{}, frame.cameras[0].global, {W, H}, p);
    };

    renderer->sync(meshes, images);
    renderer->render(frame, materials, images);
    auto before = window.read();
    window.swap();
    // The upload count runs on from sync to sync: 1 here, 2 after the edit, and still 2 once
    // nothing has changed.
    EXPECT_EQ(renderer->stats().mesh_uploads, 1u);
    EXPECT_GT(at(before, screen({0, 0, 0})).r, 0.5f);
    EXPECT_LT(at(before, screen({2.5f, 0, 0})).r, 0.1f);

    // Move every vertex 2.5 along x in place, as the water does.
    for (auto& p : meshes.get_mut(mesh)->positions)
        p.x += 2.5f;
    // The draw item keeps its handle and matrix, so only a fresh upload can move the picture.
    renderer->sync(meshes, images);
    renderer->render(frame, materials, images);
    auto after = window.read();
    window.swap();
    EXPECT_EQ(renderer->stats().mesh_uploads, 2u);
    // The quad spanned x = -1 to 1 and now spans 1.5 to 3.5, so the two sample points swap between
    // white and background.
    EXPECT_LT(at(after, screen({0, 0, 0})).r, 0.1f);
    EXPECT_GT(at(after, screen({2.5f, 0, 0})).r, 0.5f);

    // Nothing changed: nothing uploaded.
    renderer->sync(meshes, images);
    EXPECT_EQ(renderer->stats().mesh_uploads, 2u);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST_F(RenderScene, PointLightFadesToNothingAtItsRange) {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    RenderFrame frame;
    frame.window_size = {W, H};
    // No ambient, a black background and no sun leave the point light as the only source, so the
    // reading past its range can drop to nearly nothing.
    frame.ambient.brightness = 0.0f;
    frame.clear_color = Color::black();
    StandardMaterial grey;
    grey.base_color = Color::srgb(0.7f, 0.7f, 0.7f);
    grey.perceptual_roughness = 1.0f;
    frame.items.push_back({meshes.add(quad_xz(40.0f, 1.0f)), materials.add(grey)});
    // The mob catalogue's stage light: 400000 lm, range 60, 8 units up.
    PointLight light;
    light.intensity = 400000.0f;
    light.range = 12.0f; // short, so that its end is in view
    frame.point_lights.push_back({light, {0, 8, 0}});
    Transform eye = Transform::from_xyz(0, 40, 0.001f);
    eye.look_at({0, 0, 0});
    frame.cameras.push_back({Camera{}, {eye.matrix()}});
    auto screen = [&](glm::vec3 p) {
        return *world_to_viewport(Projection{}, frame.cameras[0].global, {W, H}, p);
    };
    renderer->sync(meshes, images);
    renderer->render(frame, materials, images);
    auto px = window.read();
    window.swap();
    // With the lamp 8 units up, the three points are 8, 10 and about 14.4 units away from it.
    // Against a range of 12 the first two must be lit, the nearer one more strongly, and the last
    // must be dark.
    Rgb below = mean(px, screen({0, 0, 0}));
    Rgb side = mean(px, screen({6, 0, 0}));
    Rgb beyond = mean(px, screen({12, 0, 0}));
    EXPECT_GT(below.r, 0.08f);
    EXPECT_GT(below.r, side.r);
    EXPECT_GT(side.r, 0.02f);
    EXPECT_LT(beyond.r, 0.01f); // 8 up and 12 across: past the range
}

TEST_F(RenderScene, RenderTargetKeepsItsPictureUntilResized) {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    RenderFrame frame;
    frame.window_size = {W, H};
    auto target = images.add(Image::render_target_square(64));
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    cam.clear_color = Color::srgb(1.0f, 0.0f, 0.0f);
    // A default transform is enough: the frame has no items, so only the clear colour reaches the
    // target.
    frame.cameras.push_back({cam, {}});
    renderer->sync(meshes, images);
    renderer->render(frame, materials, images);
    auto red = renderer->gpu_images().read_back(target);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->data[2], 255); // R of BGRA
    EXPECT_EQ(red->data[0], 0);

    // Touching the image (a UI node reading it for writing, say) does not wipe the picture.
    images.get_mut(target);
    renderer->sync(meshes, images);
    EXPECT_EQ(renderer->gpu_images().read_back(target)->data[2], 255);

    // A new size makes a new, transparent target; an inactive camera leaves it so.
    *images.get_mut(target) = Image::render_target_square(32);
    // With its only camera off, no pass runs and nothing clears the new 32x32 target. An alpha of
    // 0 therefore proves a fresh image, as the old picture was opaque.
    frame.cameras[0].camera.is_active = false;
    renderer->sync(meshes, images);
    renderer->render(frame, materials, images);
    auto fresh = renderer->gpu_images().read_back(target);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->width, 32u);
    EXPECT_EQ(fresh->data[3], 0);
    EXPECT_EQ(renderer->stats().passes, 0u);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST_F(RenderScene, WorldDrawnThroughThePlugin) {
    renderer.reset(); // the plugin makes its own
    App app;
    app.add_plugin(RenderPlugin{});
    World& w = app.world();
    w.insert_resource(ClearColor{Color::black()});
    auto cube = w.resource_mut<Assets<Mesh>>().add(box({-1, -1, -1}, {1, 1, 1}));
    StandardMaterial red;
    red.base_color = Color::srgb(1.0f, 0.0f, 0.0f);
    auto mat = w.resource_mut<Assets<StandardMaterial>>().add(red);
    Transform sun;
    sun.look_to({-0.3f, -1.0f, -0.5f});
    w.spawn(DirectionalLight{.illuminance = 12000.0f, .shadows_enabled = true}, sun);
    // The offsets of parent and child, +2 and -2, cancel out. The cube is at the centre of the
    // view only if the hierarchy is applied; with its local transform alone it would stand at x =
    // -2.
    Entity parent = w.spawn(Transform::from_xyz(2, 0, 0));
    Entity child = w.spawn(Mesh3d{cube}, MeshMaterial3d{mat}, Transform::from_xyz(-2, 0, 0));
    w.set_parent(child, parent);
    Transform eye = Transform::from_xyz(0, 3, 8);
    eye.look_at({0, 0, 0});
    w.spawn(Camera3d{}, Camera{}, eye);

    app.update();
    // This app has no window plugin, so render_world is called by hand and draws into the context
    // of the fixture's window.
    render_world(w, {W, H}, 1.0f);
    ASSERT_NE(gpu_images(w), nullptr);
    auto px = window.read();
    window.swap();
    Rgb centre = mean(px, {W / 2.0f, H / 2.0f});
    EXPECT_GT(centre.r, 0.3f);
    EXPECT_LT(centre.g, 0.1f);
    Rgb corner = at(px, {5, 5});
    EXPECT_LT(corner.r + corner.g + corner.b, 0.02f);
    w.remove_resource<RenderContext>(); // free GL objects while the context lives
}

TEST_F(RenderScene, ACameraWithNoMeshOnlyClears) {
    renderer.reset();
    App app;
    app.add_plugin(RenderPlugin{});
    World& w = app.world();
    w.insert_resource(ClearColor{Color::black()});
    Camera cam;
    // The camera's own clear colour must win over the black ClearColor resource, which the corner
    // pixel shows.
    cam.clear_color = Color::srgb(0.0f, 0.0f, 1.0f);
    w.spawn(Camera3d{}, cam, Transform::from_xyz(0, 3, 8));
    app.update();
    render_world(w, {W, H}, 1.0f);
    EXPECT_EQ(gpu_images(w), nullptr); // the renderer has not started
    Rgb corner = at(window.read(), {5, 5});
    window.swap();
    EXPECT_GT(corner.b, 0.9f);
    EXPECT_LT(corner.r, 0.05f);

    // The first mesh entity is what brings the renderer up: gpu_images is null before it and set
    // after the next render. The cube is spawned without a material, so that case has to work as
    // well.
    auto cube = w.resource_mut<Assets<Mesh>>().add(box({-1, -1, -1}, {1, 1, 1}));
    w.spawn(Mesh3d{cube}, Transform{});
    app.update();
    render_world(w, {W, H}, 1.0f);
    EXPECT_NE(gpu_images(w), nullptr);
    window.swap();
    w.remove_resource<RenderContext>();
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(RenderPluginWindow, HookDrawsIntoThePrimaryWindow) {
    App app;
    Window win;
    win.resolution.physical_width = 320;
    win.resolution.physical_height = 240;
    app.add_plugins(WindowPlugin{win}, RenderPlugin{});
    World& w = app.world();
    auto cube = w.resource_mut<Assets<Mesh>>().add(box({-1, -1, -1}, {1, 1, 1}));
    StandardMaterial green;
    green.base_color = Color::srgb(0.0f, 1.0f, 0.0f);
    green.unlit = true;
    w.spawn(Mesh3d{cube}, MeshMaterial3d{w.resource_mut<Assets<StandardMaterial>>().add(green)},
            Transform{});
    Transform eye = Transform::from_xyz(0, 0, 6);
    w.spawn(Camera3d{}, Camera{}, eye);
    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << opened.error;
    Screenshot shot = opened.app->capture();
    ASSERT_EQ(shot.width, 320u);
    // The camera is unturned at z = 6 and looks along -z, so the origin, and with it the cube,
    // falls on the centre pixel of the 320x240 window.
    EXPECT_GT(shot.pixel(160, 120).g, 150);
    EXPECT_LT(shot.pixel(160, 120).r, 60);
    // The default clear colour around it: a dark grey.
    glm::u8vec4 bg = shot.pixel(5, 5);
    EXPECT_NEAR(bg.r, 43, 3);
    EXPECT_NEAR(bg.b, 46, 3);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(RenderPluginWindow, RenderTargetShownInAUiImageNode) {
    App app;
    Window win;
    win.resolution.physical_width = 320;
    win.resolution.physical_height = 240;
    app.add_plugins(WindowPlugin{win}, RenderPlugin{}, ui::UiPlugin{});
    World& w = app.world();
    auto& meshes = w.resource_mut<Assets<Mesh>>();
    auto cube = meshes.add(box({-1, 0, -1}, {1, 2, 1}));
    auto ground = meshes.add(quad_xz(20, 1));
    auto& materials = w.resource_mut<Assets<StandardMaterial>>();
    StandardMaterial red, green;
    red.base_color = Color::srgb(1, 0, 0);
    red.unlit = true;
    green.base_color = Color::srgb(0, 1, 0);
    green.unlit = true;
    // A stage off to the side, seen only by the image camera.
    w.spawn(Mesh3d{cube}, MeshMaterial3d{materials.add(red)}, Transform::from_xyz(400, 0, 400));
    w.spawn(Mesh3d{ground}, MeshMaterial3d{materials.add(green)}, Transform::from_xyz(400, 0, 400));
    auto target = w.resource_mut<Assets<Image>>().add(Image::render_target_square(128));
    Camera img_cam;
    img_cam.target = RenderTarget::to_image(target);
    img_cam.clear_color = Color::srgb(0.15f, 0.15f, 0.18f);
    Transform img_eye = Transform::from_xyz(400, 1.5f, 406);
    img_eye.look_at({400, 1.0f, 400});
    w.spawn(Camera3d{}, img_cam, img_eye);
    w.spawn(Camera3d{}, Camera{}, Transform::from_xyz(0, 0, 5)); // looks at nothing

    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::Val::px(20);
    node.top = ui::Val::px(30);
    node.width = ui::Val::px(128);
    node.height = ui::Val::px(128);
    w.spawn(node, ui::ImageNode{target});

    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << opened.error;
    opened.app->step(2); // the first frame makes the renderer and its textures
    Screenshot shot = opened.app->capture();
    write_png((artifacts_dir() / "render_ui_image.png").string(), shot);
    // Node and target are both 128x128, so one texel covers one pixel at scale 1. The samples lie
    // in the node's middle column, 4, 64 and 124 rows below its top at 30: background, red cube,
    // green ground. The outside point is clear of the node, which ends at x = 148 and y = 158.
    glm::u8vec4 top = shot.pixel(20 + 64, 30 + 4);
    glm::u8vec4 middle = shot.pixel(20 + 64, 30 + 64);
    glm::u8vec4 bottom = shot.pixel(20 + 64, 30 + 124);
    glm::u8vec4 outside = shot.pixel(250, 200);
    EXPECT_NEAR(top.r, 38, 4); // the image camera's clear colour, upright
    EXPECT_NEAR(top.b, 46, 4);
    EXPECT_GT(middle.r, 180);
    EXPECT_LT(middle.g, 60);
    EXPECT_GT(bottom.g, 150);
    EXPECT_LT(bottom.r, 60);
    EXPECT_NEAR(outside.r, 43, 3); // the window camera's default clear colour
    // opened is declared after app and so destroyed before it. GPU objects still held by the world
    // would outlive their context, so they are released here.
    release_render_gpu(w);
    EXPECT_EQ(gpu_images(w), nullptr);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// A two-joint bar spawned from a scene and bent by an animation clip through the player.
TEST(RenderPluginWindow, AnimatedSkinnedSceneChangesBetweenTwoTimes) {
    App app;
    // A fixed step makes the animation depend on the number of frames, not on how fast the machine
    // draws them.
    app.set_time_step(0.1);
    Window win;
    win.resolution.physical_width = 320;
    win.resolution.physical_height = 240;
    app.add_plugins(WindowPlugin{win}, RenderPlugin{}, ScenePlugin{}, AnimationPlugin{});
    World& w = app.world();
    w.insert_resource(ClearColor{Color::black()});
    StandardMaterial red;
    red.base_color = Color::srgb(1, 0, 0);
    red.unlit = true;
    Scene scene;
    scene.nodes.resize(4);
    auto& n = scene.nodes;
    n[0].name = "rig";
    // Children, roots and skin joints are indices into this node array. The joint chain (1, then
    // 2) and the skinned bar (3) are siblings under the rig.
    n[0].children = {1, 3};
    n[0].animation_root = true;
    n[1].name = "lower";
    n[1].children = {2};
    n[2].name = "upper";
    n[2].transform = Transform::from_xyz(0, 1, 0);
    n[3].name = "bar";
    n[3].primitives.push_back({w.resource_mut<Assets<Mesh>>().add(skinned_bar()),
                               w.resource_mut<Assets<StandardMaterial>>().add(red)});
    n[3].skin = 0;
    scene.roots = {0};
    // Joints 1 and 2 with their inverse bind matrices. The (0, -1, 0) undoes the upper joint's
    // rest position of (0, 1, 0), so the bar is undeformed until the clip turns that joint.
    scene.skins.push_back({{1, 2},
                           std::make_shared<const std::vector<glm::mat4>>(std::vector<glm::mat4>{
                               glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), {0, -1, 0})})});
    AnimationChannel bend;
    // The path names each node from the animation root down to the joint, so it must match the
    // names given above.
    bend.target_path = {"rig", "lower", "upper"};
    bend.property = ChannelProperty::Rotation;
    bend.times = {0.0f, 1.0f};
    // Quaternions in x, y, z, w order, which hold half the angle: sin 0.7 and cos 0.7 make a turn
    // of 1.4 rad about z, and (0, 0, 0, 1) is no turn.
    bend.values = {{0, 0, 0, 1}, {0, 0, std::sin(0.7f), std::cos(0.7f)}};
    AnimationClip clip{"bend", {bend}, 1.0f};
    auto clip_handle = w.resource_mut<Assets<AnimationClip>>().add(clip);
    w.spawn(SceneRoot{w.resource_mut<Assets<Scene>>().add(scene)}, Transform{});
    Transform eye = Transform::from_xyz(0, 1, 6);
    eye.look_at({0, 1, 0});
    w.spawn(Camera3d{}, Camera{}, eye);

    auto opened = WindowedApp::open(app);
    if (!opened.app) GTEST_SKIP() << opened.error;
    opened.app->step(1); // the scene is spawned
    // The player comes into being when the scene is spawned, so it has to be searched for after
    // the first step. Null afterwards means that none was made.
    Entity player = Entity::null();
    for (auto [e, p] : w.query<Entity, const AnimationPlayer>())
        player = e;
    ASSERT_FALSE(player.is_null());
    AnimationGraph graph;
    auto node = graph.add_clip(clip_handle, 1.0f, graph.root());
    // node refers to a place in this graph, so the player's entity must be given the handle to the
    // same graph.
    w.insert(player, AnimationGraphHandle{w.resource_mut<Assets<AnimationGraph>>().add(graph)});
    w.get_mut<AnimationPlayer>(player)->start(node);

    CameraView cam{Camera{}, {eye.matrix()}};
    glm::vec2 top = *world_to_viewport(cam.camera, cam.global, {320, 240}, {0, 1.8f, 0});
    glm::vec2 low = *world_to_viewport(cam.camera, cam.global, {320, 240}, {0, 0.5f, 0});
    Screenshot early = opened.app->capture();
    // Captures draw a frame too, so with 0.1 s a frame the late picture is taken about 0.8 s into
    // the 1 s clip, a turn of roughly 1.1 rad if interpolated evenly.
    opened.app->step(6);
    Screenshot late = opened.app->capture();
    write_png((artifacts_dir() / "render_skinned_late.png").string(), late);
    auto px = [](const Screenshot& s, glm::vec2 p) {
        return s.pixel(std::uint32_t(p.x), std::uint32_t(p.y));
    };
    EXPECT_GT(px(early, top).r, 150); // upright at first
    EXPECT_LT(px(late, top).r, 30);   // the upper half has swung away
    EXPECT_GT(px(late, low).r, 150);  // the lower half stays
    release_render_gpu(w);
}

} // namespace
} // namespace engine
