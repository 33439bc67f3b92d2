#pragma once
// Plates, world labels and the FPS overlay.
//
// What: writes the own plate (name and level, health and experience bars, food-buff countdown)
// and the target plate from the last snapshot every frame; keeps one floating name label over
// every world entity but the own character; cycles the FPS overlay with F1 and shows it.
// Not: spawning the plate and overlay nodes (the HUD setup does that with the markers below).
// Use: run the four systems every frame in the game state; a write to a marked node happens
// only when exactly one node carries the marker.

#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "proto/world_snapshot.hpp"
#include "world/entities.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace client::ui::hud::plates {

// Markers of the nodes written here.
struct PlayerPlateText {};
struct PlayerHpBar {};
struct PlayerXpBar {};
struct PlayerBuffText {};
struct TargetPlate {};
struct TargetPlateText {};
struct TargetHpBar {};
struct FpsText {};

// Marks a floating name label.
struct WorldLabel {};

// The label entity of each labelled world entity.
struct WorldLabels {
    std::unordered_map<world::entities::EntityId, engine::Entity> labels;
};

// FPS overlay mode: 0 off, 1 frames per second, 2 frames per second and frame time.
struct FpsMode {
    std::uint8_t value = 0;
};

// What fps_overlay keeps between runs, for the whole run of the program.
struct FpsAccum {
    float elapsed = 0.0f;
    std::uint32_t frames = 0;
    float fps = 0.0f;
    float frame_ms = 0.0f;
    bool started = false;
};

// "{name} [{level}]" for a character.
std::string character_name_text(const shared::proto::CharacterSnapshot& c);
// The label text of an id from the snapshot; empty when the snapshot holds no entry.
std::string name_text(const shared::proto::WorldSnapshot& snapshot,
                      const world::entities::EntityId& id);
// Health as a bar width in percent: 0 when max < 1, else h / max x 100 clamped to 0..100.
float health_percent(std::int32_t health, std::int32_t max_health);
// Experience progress in percent of the level's need (50 L (L + 1)); full when need <= 0.
float xp_percent(std::uint32_t level, std::int32_t xp);
// "Bread buff {}s" while the buff ending at `end` (Unix seconds) lasts past `now`, else empty.
std::string buff_text(std::optional<double> end, double now);
// A mob target id: decimal digits with one optional leading '+', at most 4294967295.
std::optional<std::uint32_t> parse_mob_id(std::string_view text);
// Counts one frame of dt seconds into the accumulator (two-second averaging windows).
void count_frame(FpsAccum& accum, float dt);
// The overlay text of a mode with the last computed values.
std::string fps_text(std::uint8_t mode, const FpsAccum& accum);

// Own plate from the snapshot and the session's character key.
void update_player_plate(engine::World& world);
// Target plate from the selection; hidden when nothing is found.
void update_target_plate(engine::World& world);
// Spawns, places, names and removes the floating labels.
void update_world_labels(engine::World& world);
// F1 cycles the mode; counts frames and shows the overlay text.
void fps_overlay(engine::World& world);

} // namespace client::ui::hud::plates
