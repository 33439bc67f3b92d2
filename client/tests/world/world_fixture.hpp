#pragma once
// A bare app for driving world systems one call at a time with a chosen frame time.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/system_state.hpp"

namespace client::testing {

struct WorldFixture {
    engine::App app;
    engine::World& world = app.world();

    // Sets the frame clock: delta dt, elapsed t.
    void clock(float dt, float t = 0.0f) {
        auto& time = world.resource_mut<engine::Time>();
        time.delta_secs = dt;
        time.elapsed_secs = t;
    }
    // Runs `system` with its own state and applies its commands.
    void run(void (*system)(engine::World&), engine::SystemState& state) {
        world.run_system(state, system);
        world.apply_commands();
    }
    void run(void (*system)(engine::World&)) {
        engine::SystemState state;
        run(system, state);
    }
};

} // namespace client::testing
