#include "world/mod.hpp"

#include "engine/app/state.hpp"
#include "state/app_state.hpp"
#include "world/anim.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"

#include <vector>

namespace client::world {

void WorldPlugin::build(engine::App& app) const {
    app.init_resource<camera::CameraZoom>();
    app.init_resource<input::MoveInput>();
    app.init_resource<input::KeyboardCaptured>();
    app.init_resource<input::PickResult>();
    app.add_systems(engine::Startup, camera::setup_camera);
    app.add_systems(engine::OnExit(state::AppState::Game), teardown_game);
    const auto in_game = engine::in_state(state::AppState::Game);
    app.add_systems(engine::Update, entities::sync_entities, entities::lerp_to_target,
                    anim::animate_walks, anim::trigger_attack_anims, camera::camera_follow,
                    camera::camera_zoom, input::movement_input)
        .run_if(in_game);
    app.add_systems(engine::Update, input::pick_system)
        .run_if(in_game)
        .label("pick_system")
        .after("ui_hover_system");
}

void teardown_game(engine::World& world) {
    std::vector<engine::Entity> doomed;
    for (auto [e] : world.query<engine::Entity>(engine::With<GameEntity>{}))
        doomed.push_back(e);
    for (engine::Entity e : doomed)
        world.despawn_recursive(e);
    if (auto* zoom = world.try_resource_mut<camera::CameraZoom>()) zoom->zoom = 1.0f;
    if (auto* move = world.try_resource_mut<input::MoveInput>()) *move = {};
}

} // namespace client::world
