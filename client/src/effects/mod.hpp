#pragma once
// Combat effects: what the server reports about fights.
//
// What: every `FxEvent::Attack` becomes a translucent sword-swing arc that sweeps around the
// attacker for 0.3 s plus the damage floating over the target; heals and experience gains
// become green and violet floating numbers. A number rises 1.2 units and fades over 1 s.
// Not here: the attack animation (world/anim.hpp reads the same events).
// Each arc owns its material: the material leaves the store when the arc ends or the game is
// left, so the store holds one effect material per live arc.
// Use: start-up adds `EffectsPlugin` last; `dispatch_net` writes the `FxEvent` messages.

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/mesh.hpp"

#include <glm/glm.hpp>

namespace client::effects {

// The shared arc mesh.
struct SwingMesh {
    engine::Handle<engine::Mesh> handle;
};

// A sweeping arc; its material is its own.
struct SwordSwing {
    float remaining = 0.3f; // seconds left
    float base_yaw = 0.0f;  // direction from attacker to target, radians
};

// A number floating up from a world point.
struct FloatingNumber {
    glm::vec3 pos{0.0f};    // where it starts
    float remaining = 1.0f; // seconds left
};

inline constexpr float swing_secs = 0.3f;
inline constexpr float swing_alpha = 0.55f;

// The flat ring sector from -60 to +60 degrees, 0.7 to 1.6 units from the origin.
engine::Mesh build_swing_mesh();

// Builds the arc mesh and inserts `SwingMesh`.
void init_effects(engine::World& world);

// Spawns arcs and floating numbers for the unread `FxEvent` messages.
void spawn_fx(engine::World& world);

// Sweeps and fades the arcs, raises and fades the numbers, despawns what ran out (an arc with
// its material).
void update_fx(engine::World& world);

// Removes the materials of every arc, which leave with the game (exit of the game state).
void teardown_fx(engine::World& world);

struct EffectsPlugin {
    void build(engine::App& app) const;
};

} // namespace client::effects
