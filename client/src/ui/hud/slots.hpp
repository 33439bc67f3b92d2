#pragma once
// Inventory, equipment and vendor slots.
//
// What: builders for the inventory grid, the player window's stats and equipment slots and the
// vendor's offers; left-click pick-up and put-down (`slot_click_system`), right-click
// shortcuts (`mouse_click_system`), the tooltip and the held-item picture. The client changes
// no item itself: it sends requests and waits for the server's next `PlayerData`.
// Not here: the window frames and when bodies are rebuilt (windows).
// Use: `ensure_windows` calls the builders; `HudPlugin` registers the systems.

#include "engine/assets/asset_server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "inventory/inventory.hpp"
#include "proto/world_snapshot.hpp"
#include "state/player_data.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace client::ui::hud::slots {

// An inventory cell: the slot index it shows.
struct InvSlot {
    std::uint64_t index = 0;
};
// An equipment slot button: the `EquipSlot` number.
struct EquipSlotButton {
    std::uint8_t slot = 0;
};
// A vendor row: the catalogue name of the item offered.
struct VendorItemButton {
    std::string item_name;
};
// The tooltip shown while the pointer is over this node.
struct TooltipText {
    std::string text;
};
// The picture of the held item that follows the cursor.
struct HeldItemVisual {};
// The tooltip panel and its text, spawned by the HUD set-up.
struct TooltipRoot {};
struct TooltipBox {};

// Labels of the player window's equipment slots, by `EquipSlot` number.
std::string_view equip_slot_label(std::uint8_t slot);
// The player window's stats line.
std::string stats_line(const shared::equipment::Stats& stats);
// The item's catalogue tooltip lines joined by "\n"; empty for an unknown item.
std::string catalogue_tooltip(std::string_view item);

// Own character's key and ground position (x, z) from `Session` and the world entities.
std::optional<std::pair<std::string, std::pair<float, float>>> local_pos(engine::World& world);

// Spawns the 3 x 5 inventory grid under `body` (15 bare cells without an inventory).
void build_inventory_content(engine::Commands& cmd, engine::Entity body,
                             const std::optional<shared::inventory::Inventory>& inventory,
                             engine::AssetServer* assets);
// Spawns the stats line and the twelve equipment slot buttons under `body`.
void build_player_content(engine::Commands& cmd, engine::Entity body, const state::PlayerData& data,
                          engine::AssetServer* assets);
// Offers a vendor window shows at most: the catalogue has nine items, so a real vendor's list
// is far shorter; the offers past it get no row.
inline constexpr std::size_t max_vendor_rows = 64;
// Spawns the sorted offers of NPC `npc_key` under `body` (its first max_vendor_rows); nothing
// when it is not in `snapshot`. True when offers were left out.
bool build_vendor_content(engine::Commands& cmd, engine::Entity body,
                          const shared::proto::WorldSnapshot& snapshot, std::string_view npc_key,
                          engine::AssetServer* assets);

// Left press on cells, slot buttons and vendor rows; keeps the held-item picture.
void slot_click_system(engine::World& world);
// Right-click shortcuts: split one off, use Bread, equip, unequip.
void mouse_click_system(engine::World& world);
// Shows the hovered node's tooltip next to the cursor while nothing is held.
void tooltip_system(engine::World& world);
// Keeps the held-item picture next to the cursor.
void held_item_follow(engine::World& world);

} // namespace client::ui::hud::slots
