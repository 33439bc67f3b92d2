/*
 * Drives the world plugin through one switch from Game to Settings and checks which entities and
 * resources are reset on the way out.
 */
#include "world/mod.hpp"

#include "engine/app/state.hpp"
#include "state/app_state.hpp"
#include "world/camera.hpp"
#include "world/input.hpp"

#include <gtest/gtest.h>

namespace client::world {
namespace {

TEST(WorldPlugin, LeavingTheGameClearsItsEntitiesZoomAndMovementButNotTheCamera) {
    engine::App app;
    app.init_state(state::AppState::Game);
    app.add_plugin(WorldPlugin{});
    engine::World& w = app.world();
    // The first update only enters Game and ignores any pending state; without it, the second
    // would not run OnExit(Game).
    app.update();
    EXPECT_EQ(w.query<engine::Entity>(engine::With<camera::GameCamera>{}).count(), 1u);

    const engine::Entity thing = w.spawn(GameEntity{});
    w.set_parent(w.spawn_empty(), thing);
    // Values differ from those expected after leaving, so a reset shows: zoom 1.5 must return to
    // 1.0.
    w.resource_mut<camera::CameraZoom>().zoom = 1.5f;
    w.resource_mut<input::MoveInput>().direction = {1.0f, 0.0f};
    w.resource_mut<input::KeyboardCaptured>().captured = true;
    w.resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Settings);
    app.update();

    EXPECT_FALSE(w.alive(thing));
    EXPECT_EQ(w.resource<camera::CameraZoom>().zoom, 1.0f);
    EXPECT_EQ(w.resource<input::MoveInput>().direction, shared::proto::Vec2{});
    EXPECT_TRUE(w.resource<input::KeyboardCaptured>().captured); // the HUD's to reset
    EXPECT_EQ(w.query<engine::Entity>(engine::With<camera::GameCamera>{}).count(), 1u);
}

} // namespace
} // namespace client::world
