#pragma once
// The player's own inventory, equipment and stats as the server last reported them.

#include "equipment/equipment_map.hpp"
#include "equipment/stats.hpp"
#include "inventory/inventory.hpp"

#include <optional>

namespace client::state {

struct PlayerData {
    std::optional<shared::inventory::Inventory> inventory;
    shared::equipment::EquipmentMap equipment;
    shared::equipment::Stats stats;
    // Set on each arrival; cleared once the HUD has rebuilt its windows.
    bool dirty = false;
};

} // namespace client::state
