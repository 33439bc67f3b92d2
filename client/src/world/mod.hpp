#pragma once
// The world while the game is played.
//
// What: `WorldPlugin` creates the camera, zoom, movement and pick resources, spawns the game
// camera at start-up, runs the entity, animation, camera and input systems in the game state and
// clears everything marked `GameEntity` when the game state is left.
// Use: start-up adds the plugin after the screens; mark everything spawned for the game with
// `GameEntity`.

#include "engine/app/app.hpp"

namespace client::world {

// Marks everything spawned for the game; all of it goes when the game state is left.
struct GameEntity {};

struct WorldPlugin {
    void build(engine::App& app) const;
};

// Despawns every `GameEntity` with its descendants; zoom back to 1, movement to zero.
void teardown_game(engine::World& world);

} // namespace client::world
