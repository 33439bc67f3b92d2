#pragma once
// Plates, world labels and the FPS overlay: the markers of the nodes the HUD set-up spawns for
// them, and the resources the HUD plugin creates.

#include "engine/ecs/entity.hpp"
#include "world/entities.hpp"

#include <cstdint>
#include <unordered_map>

namespace client::ui::hud::plates {

struct PlayerPlateText {};
struct PlayerHpBar {};
struct PlayerXpBar {};
struct PlayerBuffText {};
struct TargetPlate {};
struct TargetPlateText {};
struct TargetHpBar {};
struct FpsText {};

// The floating name label entity of each world entity.
struct WorldLabels {
    std::unordered_map<world::entities::EntityId, engine::Entity> labels;
};

// FPS overlay mode: 0 off, 1 frames per second, 2 frames per second and frame time.
struct FpsMode {
    std::uint8_t value = 0;
};

} // namespace client::ui::hud::plates
