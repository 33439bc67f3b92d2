#pragma once
// How many combat effects may live at once.
//
// What: at most `max_live_swings` arcs and `max_live_numbers` floating numbers live at a time;
// past that the oldest (least time left) go first. Of one frame's effect events only the
// newest `max_live_numbers` are turned into effects, since older ones would go at once.
// Not: making or animating the effects (mod.hpp).

#include "effects/fx_event.hpp"

#include "engine/ecs/world.hpp"

#include <cstddef>
#include <span>

namespace client::effects {

// A number lives 1 s and an arc 0.3 s: 256 of each is a hit, heal or experience gain every
// 4 ms around the player, far more than a real fight reports.
inline constexpr std::size_t max_live_numbers = 256;
inline constexpr std::size_t max_live_swings = 256;

// The newest events of one frame that still become effects.
std::span<const FxEvent> newest_events(std::span<const FxEvent> events);

// Despawns the oldest arcs and numbers past the caps (system, update schedule, game state).
void cap_live_effects(engine::World& world);

} // namespace client::effects
