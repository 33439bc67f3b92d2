#pragma once
// The world while the game is played.
//
// What: `WorldPlugin` clears everything marked `GameEntity` when the game state is left; the
// game state shows the window's clear colour. Not yet: camera, terrain, props, water, entities,
// movement and picking.
// Use: start-up adds the plugin after the screens; mark everything spawned for the game with
// `GameEntity`.

#include "engine/app/app.hpp"

namespace client::world {

// Marks everything spawned for the game; all of it goes when the game state is left.
struct GameEntity {};

struct WorldPlugin {
    void build(engine::App& app) const;
};

// Despawns every `GameEntity` with its descendants.
void teardown_game(engine::World& world);

} // namespace client::world
