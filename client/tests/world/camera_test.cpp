/*
 * Checks where the game camera stands, where it looks and how the wheel zooms it. The fixture sets
 * the camera up once with no character present; tests then change the character, the zoom value or
 * the wheel messages, run the system concerned and read the camera's transform. camera_zoom
 * changes just the stored zoom, so camera_follow has to run before the camera moves.
 */
#include "world/camera.hpp"

#include "engine/core/transform.hpp"
#include "engine/platform/mouse_wheel.hpp"
#include "engine/render/camera.hpp"
#include "world/entities.hpp"
#include "world/world_fixture.hpp"

#include <gtest/gtest.h>

namespace client::world::camera {
namespace {

struct CameraTest : ::testing::Test, testing::WorldFixture {
    engine::SystemState zoom_state;
    CameraTest() {
        app.add_message<engine::MouseWheel>();
        world.init_resource<CameraZoom>();
        run(setup_camera);
    }
    engine::Transform camera() {
        for (auto [t] : world.query<const engine::Transform>(engine::With<GameCamera>{}))
            return t;
        ADD_FAILURE() << "no camera";
        return {};
    }
    // Both vectors have unit length, so callers can pass an unscaled difference between two
    // points.
    void expect_looking(glm::vec3 dir) {
        const glm::vec3 f = camera().forward();
        EXPECT_NEAR(glm::length(f - glm::normalize(dir)), 0.0f, 1e-5f);
    }
};

TEST_F(CameraTest, StartsLookingAtTheFallbackFocus) {
    EXPECT_EQ(world.query<const engine::Camera>(engine::With<GameCamera>{}).count(), 1u);
    EXPECT_EQ(camera().translation, glm::vec3(169.9f, 22.0f, 253.9f));
    // Target minus position: from (169.9, 22, 253.9) the view passes through (160, 0, 244).
    expect_looking({-9.9f, -22.0f, -9.9f});
}

TEST_F(CameraTest, FollowsTheOwnCharacterAtTheZoomedOffset) {
    run(camera_follow);
    EXPECT_EQ(camera().translation, fallback_focus + follow_offset);

    const engine::Entity me =
        world.spawn(entities::LocalPlayer{}, engine::Transform::from_xyz(100.0f, 0.5f, 80.0f));
    world.resource_mut<CameraZoom>().value = 1.8f;
    run(camera_follow);
    const glm::vec3 focus{100.0f, 0.5f, 80.0f};
    EXPECT_EQ(camera().translation, focus + follow_offset * 1.8f);
    // The camera aims 0.6 above the character's origin, and zoom scales the offset but not this
    // height.
    expect_looking(focus + glm::vec3(0.0f, 0.6f, 0.0f) - camera().translation);

    // Two own characters: the fixed focus.
    world.spawn(entities::LocalPlayer{}, engine::Transform::from_xyz(1.0f, 0.0f, 1.0f));
    run(camera_follow);
    EXPECT_EQ(camera().translation, fallback_focus + follow_offset * 1.8f);
    world.despawn(me);
}

TEST_F(CameraTest, WheelZoomIsClampedEachStep) {
    for (int i = 0; i < 10; ++i)
        world.write_message(engine::MouseWheel{engine::MouseScrollUnit::Line, 0.0f, 1.0f});
    run(camera_zoom, zoom_state);
    // Any excess past the limit is dropped, not stored; otherwise the scroll back below would not
    // reach 0.8.
    EXPECT_FLOAT_EQ(world.resource<CameraZoom>().value, 0.6f);
    run(camera_follow);
    const glm::vec3 offset = camera().translation - fallback_focus;
    EXPECT_NEAR(offset.x, 5.94f, 1e-4f);
    EXPECT_NEAR(offset.y, 12.0f, 1e-4f);
    EXPECT_NEAR(offset.z, 5.94f, 1e-4f);

    // Pixel units count the same; back out past the far end.
    world.write_message(engine::MouseWheel{engine::MouseScrollUnit::Pixel, 3.0f, -2.5f});
    run(camera_zoom, zoom_state);
    // Rising from 0.6 to 0.8 over 2.5 units makes 0.08 a unit; 50 more would give 4.8, which is
    // cut to 1.8.
    EXPECT_FLOAT_EQ(world.resource<CameraZoom>().value, 0.8f);
    world.write_message(engine::MouseWheel{engine::MouseScrollUnit::Line, 0.0f, -50.0f});
    run(camera_zoom, zoom_state);
    EXPECT_FLOAT_EQ(world.resource<CameraZoom>().value, 1.8f);
}

} // namespace
} // namespace client::world::camera
