#pragma once
// The world while the game is played.
//
// What: `WorldPlugin` creates the world's resources, loads `WorldAssets` at start-up, builds the
// static world (light, ambient light, terrain with railings, water, deep plane) on every entry
// into the game state and removes everything marked `GameEntity` on leaving it; in the game state
// it runs the world's per-frame systems (props, water, and the entity, camera and input systems).
// Use: start-up adds the plugin after the screens; mark everything spawned for the game with
// `GameEntity`.

#include "engine/app/app.hpp"

#include <glm/glm.hpp>

namespace client::world {

// Marks everything spawned for the game; all of it goes when the game state is left.
struct GameEntity {};

struct WorldPlugin {
    void build(engine::App& app) const;
};

// Builds the static world afresh: light, ambient light, terrain, water and deep plane.
void setup_game(engine::World& world);

// Despawns every `GameEntity` with its descendants and resets zoom and movement.
void teardown_game(engine::World& world);

// The ground point (x, z) lifted onto the terrain.
glm::vec3 tile_to_world(float x, float z);

} // namespace client::world
