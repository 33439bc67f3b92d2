#pragma once
// The world while the game is played.
//
// What: `WorldPlugin` spawns the game camera once at start-up (it lives for the whole run and
// draws under every screen) and clears everything marked `GameEntity` when the game state is
// left. Not yet: terrain, props, water, entities, movement and picking.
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
