#pragma once
// Skeletal animation of characters and mobs.
//
// What: `animate_walks` binds each animated model to a four-clip graph once its model is
// instantiated, then shows walk, idle, sit or a 0.45 s attack, one clip at a time without
// blending; `trigger_attack_anims` marks the attacker of every attack event.
// Not here: which entities get clips (entities.hpp inserts `AnimClips`, `AnimCtl`, `Moving`).
// Use: both systems run every frame in the game state; preview models carrying the same three
// components are driven too.

#include "engine/ecs/world.hpp"
#include "world/entities.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace client::world::anim {

// Clip slots of `AnimClips`.
inline constexpr std::size_t walk_slot = 0;
inline constexpr std::size_t attack_slot = 1;
inline constexpr std::size_t idle_slot = 2;
inline constexpr std::size_t sit_slot = 3;

inline constexpr std::uint8_t state_none = 0;
inline constexpr std::uint8_t state_idle = 1;
inline constexpr std::uint8_t state_walk = 2;
inline constexpr std::uint8_t state_attack = 3;
inline constexpr std::uint8_t state_sit = 4;

// Seconds an attack is held whatever its clip's length.
inline constexpr float attack_hold_secs = 0.45f;

// Binds models to their graphs and runs each model's animation state machine.
void animate_walks(engine::World& world);

// Marks the attacker of every attack event as having an attack pending.
void trigger_attack_anims(engine::World& world);

// A mob id as an attack event names it: optional "+", then decimal digits, no overflow.
std::optional<std::uint32_t> parse_mob_id(std::string_view text);

} // namespace client::world::anim
