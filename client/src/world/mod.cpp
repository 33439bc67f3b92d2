#include "world/mod.hpp"

#include "state/app_state.hpp"

#include <vector>

namespace client::world {

void WorldPlugin::build(engine::App& app) const {
    app.add_systems(engine::OnExit(state::AppState::Game), teardown_game);
}

void teardown_game(engine::World& world) {
    std::vector<engine::Entity> doomed;
    for (auto [e] : world.query<engine::Entity>(engine::With<GameEntity>{}))
        doomed.push_back(e);
    for (engine::Entity e : doomed)
        world.despawn_recursive(e);
}

} // namespace client::world
