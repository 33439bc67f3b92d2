#pragma once
// Plates, world labels and the FPS overlay: the resources the HUD plugin creates for them.

#include "engine/ecs/entity.hpp"
#include "world/entities.hpp"

#include <cstdint>
#include <unordered_map>

namespace client::ui::hud {

// FPS overlay mode: 0 off, 1 frames per second, 2 frames per second and frame time.
struct FpsMode {
    std::uint8_t value = 0;
};

// The floating name label entity of each world entity.
struct WorldLabels {
    std::unordered_map<world::EntityId, engine::Entity> labels;
};

} // namespace client::ui::hud
