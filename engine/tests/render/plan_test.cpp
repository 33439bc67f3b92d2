#include "engine/render/plan.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct NullUploader : MeshUploader {
    void upload(Handle<Mesh>, const Mesh&, const MeshLayout&) override {}
    void release(Handle<Mesh>) override {}
};

struct Fixture {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    MeshSync sync;
    RenderFrame frame;
    Handle<Mesh> cube;
    Handle<StandardMaterial> opaque, blend;

    Fixture() {
        Mesh m;
        m.positions = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
        cube = meshes.add(m);
        NullUploader up;
        sync.sync(meshes, up);
        opaque = materials.add({});
        StandardMaterial b;
        b.alpha_mode = AlphaMode::Blend;
        blend = materials.add(b);
        frame.window_size = {800, 600};
        Transform cam = Transform::from_xyz(0, 0, 10);
        frame.cameras.push_back({Camera{}, {cam.matrix()}});
    }
    void add(Handle<StandardMaterial> mat, glm::vec3 at, bool casts = true) {
        DrawItem item;
        item.mesh = cube;
        item.material = mat;
        item.world = glm::translate(glm::mat4(1.0f), at);
        item.casts_shadows = casts;
        frame.items.push_back(item);
    }
};

TEST(PlanFrame, BlendedBackToFrontOpaqueGroupedAndOutOfViewCulled) {
    Fixture f;
    f.add(f.blend, {0, 0, 0});    // 0: middle
    f.add(f.opaque, {0, 0, 5});   // 1
    f.add(f.blend, {0, 0, -20});  // 2: far
    f.add(f.blend, {0, 0, 5});    // 3: near
    f.add(f.opaque, {0, 0, 30});  // 4: behind the camera
    f.add(f.opaque, {500, 0, 0}); // 5: far off to the side
    FramePlan plan;
    plan_frame(f.frame, f.materials, f.images, f.sync, plan);
    ASSERT_EQ(plan.pass_count, 1u);
    const CameraPass& p = plan.passes[0];
    EXPECT_EQ(p.blended, (std::vector<std::uint32_t>{2, 0, 3}));
    EXPECT_EQ(p.opaque, (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(p.shadows); // no sun
}

TEST(PlanFrame, ShadowCastersHonourOptOutsAndBlending) {
    Fixture f;
    f.frame.sun = SunView{DirectionalLight{.shadows_enabled = true}, {0.3f, -0.8f, -0.5f}};
    f.add(f.opaque, {0, 0, 0});        // caster
    f.add(f.opaque, {1, 0, 0}, false); // opted out
    f.add(f.blend, {2, 0, 0});         // blended: no shadow
    FramePlan plan;
    plan_frame(f.frame, f.materials, f.images, f.sync, plan);
    ASSERT_EQ(plan.pass_count, 1u);
    EXPECT_TRUE(plan.passes[0].shadows);
    EXPECT_EQ(plan.passes[0].casters, std::vector<std::uint32_t>{0});
    EXPECT_GT(plan.passes[0].shadow_texel_size, 0.0f);

    f.frame.sun->light.shadows_enabled = false;
    plan_frame(f.frame, f.materials, f.images, f.sync, plan);
    EXPECT_FALSE(plan.passes[0].shadows);
}

// The game's follow camera at its farthest zoom over level ground: boxes at the top and the top
// right corner of the view (beyond the reach of a map centred near the camera), one near the
// bottom edge, one high up just left of the view whose shadow falls into it, and one far off.
// All but the last cast, and the shadow map reaches where their shadows lie.
TEST(PlanFrame, CastersAcrossTheWholeFarZoomViewAndNoneFarOff) {
    Fixture f;
    f.frame.window_size = {1920, 1080};
    const glm::vec3 sun = glm::normalize(glm::vec3(0.351f, -0.783f, -0.513f));
    f.frame.sun = SunView{DirectionalLight{.shadows_enabled = true}, sun};
    const glm::vec3 focus{160, 0, 244};
    Transform eye = Transform::from_xyz(focus.x + 17.82f, 36.0f, focus.z + 17.82f);
    eye.look_at(focus + glm::vec3(0, 0.6f, 0));
    f.frame.cameras[0].global = {eye.matrix()};
    Mesh ground;
    ground.positions = {{-200, 0, -200}, {200, 0, 200}, {200, 0, -200}};
    auto plane = f.meshes.add(ground);
    NullUploader up;
    f.sync.sync(f.meshes, up);
    f.frame.items.push_back({plane, f.opaque, glm::translate(glm::mat4(1.0f), focus)});
    const glm::vec3 boxes[] = {
        {-18, 2.5f, -18}, {5, 2.5f, -44}, {6, 2.5f, 6}, {-25, 6.5f, 25}, {150, 2.5f, -150}};
    for (glm::vec3 at : boxes)
        f.add(f.opaque, focus + at); // items 1 to 5
    FramePlan plan;
    plan_frame(f.frame, f.materials, f.images, f.sync, plan);
    ASSERT_EQ(plan.pass_count, 1u);
    const CameraPass& p = plan.passes[0];
    ASSERT_TRUE(p.shadows);
    EXPECT_EQ(p.opaque, (std::vector<std::uint32_t>{1, 2, 3, 0})); // the fourth box is out of view
    EXPECT_EQ(p.casters, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    auto in_map = [&](glm::vec3 w) {
        const glm::vec4 c = p.light_view_projection * glm::vec4(w, 1.0f);
        return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(c) / c.w), glm::vec3(1.0f)));
    };
    auto in_view = [&](glm::vec3 w) {
        const glm::vec4 c = p.view_projection * glm::vec4(w, 1.0f);
        return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(c) / c.w), glm::vec3(1.0f)));
    };
    for (int i = 0; i < 4; ++i) {
        // Where the centre of the box throws its shadow on the ground: seen, and in the map.
        const glm::vec3 centre = focus + boxes[i];
        const glm::vec3 shadow = centre + sun * (centre.y / -sun.y);
        EXPECT_TRUE(in_view(shadow)) << i;
        EXPECT_TRUE(in_map(shadow)) << i;
    }
}

TEST(PlanFrame, CamerasInRenderOrderInactiveAndTargetlessSkipped) {
    Fixture f;
    auto target = f.images.add(Image::render_target_square(128));
    auto missing = f.images.reserve();
    CameraView base = f.frame.cameras[0];
    f.frame.cameras.clear();
    auto cam = [&](int order, bool active, RenderTarget t) {
        CameraView c = base;
        c.camera.order = order;
        c.camera.is_active = active;
        c.camera.target = t;
        f.frame.cameras.push_back(c);
    };
    cam(1, true, RenderTarget::window());          // 0
    cam(-1, true, RenderTarget::to_image(target)); // 1
    cam(0, false, RenderTarget::window());         // 2: inactive
    cam(0, true, RenderTarget::to_image(missing)); // 3: image not loaded
    FramePlan plan;
    plan_frame(f.frame, f.materials, f.images, f.sync, plan);
    ASSERT_EQ(plan.pass_count, 2u);
    EXPECT_EQ(plan.passes[0].camera, 1u);
    EXPECT_EQ(plan.passes[0].size, glm::uvec2(128, 128));
    EXPECT_EQ(plan.passes[1].camera, 0u);
    EXPECT_EQ(plan.passes[1].size, glm::uvec2(800, 600));
}

} // namespace
} // namespace engine
