#include "engine/render/camera.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

GlobalTransform camera_at(glm::vec3 pos, glm::vec3 target) {
    Transform t = Transform::from_xyz(pos.x, pos.y, pos.z);
    t.look_at(target);
    return {t.matrix()};
}

TEST(WorldToViewport, CentreAndCornersOfTheView) {
    Projection proj;
    GlobalTransform cam = camera_at({0, 0, 10}, {0, 0, 0});
    glm::vec2 size{800, 600};
    auto centre = world_to_viewport(proj, cam, size, {0, 0, 0});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre->y, 300.0f, 1e-3f);
    // A point at the top edge of the vertical field of view lands on y = 0; +y world is up, so
    // it must be above the centre in viewport terms.
    float half = 10.0f * std::tan(proj.perspective.fov / 2);
    auto top = world_to_viewport(proj, cam, size, {0, half, 0});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->y, 0.0f, 1e-2f);
    auto right = world_to_viewport(proj, cam, size, {half * 800.0f / 600.0f, 0, 0});
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->x, 800.0f, 1e-2f);
    // Off-screen but in front still projects (labels are moved, not hidden).
    EXPECT_TRUE(world_to_viewport(proj, cam, size, {100, 0, 0}));
}

TEST(WorldToViewport, FailsBehindOutsideDepthOrWithoutViewport) {
    Projection proj;
    GlobalTransform cam = camera_at({0, 0, 10}, {0, 0, 0});
    struct Case {
        glm::vec3 point;
        glm::vec2 size;
    } cases[] = {
        {{0, 0, 20}, {800, 600}},    // behind
        {{0, 0, 10}, {800, 600}},    // on the camera plane
        {{0, 0, 9.95f}, {800, 600}}, // nearer than the near plane
        {{0, 0, -1000}, {800, 600}}, // beyond the far plane
        {{0, 0, 0}, {0, 600}},       // empty viewport
    };
    for (const Case& c : cases)
        EXPECT_FALSE(world_to_viewport(proj, cam, c.size, c.point)) << c.point.z << " " << c.size.x;
}

TEST(WorldToViewport, GameCameraSeesItsFocusJustBelowCentre) {
    // The follow camera: offset (9.9, 20, 9.9) from the focus, looking at focus + 0.6 up.
    glm::vec3 focus{160, 0, 244};
    Transform t = Transform::from_xyz(169.9f, 20.0f, 253.9f);
    t.look_to(focus + glm::vec3(0, 0.6f, 0) - t.translation);
    auto p = world_to_viewport(Projection{}, {t.matrix()}, {1280, 720}, focus);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 640.0f, 0.5f);
    EXPECT_GT(p->y, 360.0f);
    EXPECT_LT(p->y, 400.0f);
}

TEST(ViewportToWorld, RayGoesBackThroughTheProjectedPoint) {
    Projection proj;
    GlobalTransform cam = camera_at({3, 8, 12}, {0, 0, 0});
    glm::vec2 size{1024, 768};
    glm::vec3 world{1.5f, 0.5f, -2.0f};
    auto px = world_to_viewport(proj, cam, size, world);
    ASSERT_TRUE(px);
    auto ray = viewport_to_world(proj, cam, size, *px);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(glm::length(ray->direction), 1.0f, 1e-5f);
    glm::vec3 to_point = world - ray->origin;
    float along = glm::dot(to_point, ray->direction);
    EXPECT_GT(along, 0.0f);
    EXPECT_LT(glm::length(to_point - along * ray->direction), 1e-3f);
    EXPECT_FALSE(viewport_to_world(proj, cam, {0, 0}, {1, 1}));
}

TEST(CameraView, ScaleOnTheCameraDoesNotDistortTheView) {
    Transform t = Transform::from_xyz(0, 0, 10);
    GlobalTransform plain{t.matrix()};
    t.scale = {3, 3, 3};
    GlobalTransform scaled{t.matrix()};
    auto a = world_to_viewport(Projection{}, plain, {100, 100}, {1, 1, 0});
    auto b = world_to_viewport(Projection{}, scaled, {100, 100}, {1, 1, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->x, b->x, 1e-3f);
    EXPECT_NEAR(a->y, b->y, 1e-3f);
}

TEST(Exposure, Ev100) {
    EXPECT_NEAR(exposure_from_ev100(0.0f), 1.0f / 1.2f, 1e-6f);
    EXPECT_NEAR(exposure_from_ev100(9.7f), 1.0f / (1.2f * 831.7464f), 1e-7f);
}

} // namespace
} // namespace engine
