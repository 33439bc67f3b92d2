#pragma once
// The item stack picked up with the mouse, and where it was taken from.

#include "equipment/equip_slot.hpp"
#include "inventory/item_stack.hpp"

#include <cstdint>
#include <optional>
#include <variant>

namespace client::ui::hud {

struct HeldSource {
    struct Inventory {
        std::uint64_t slot = 0;
        bool operator==(const Inventory&) const = default;
    };
    struct Equipment {
        shared::equipment::EquipSlot slot = shared::equipment::EquipSlot::MainHand;
        bool operator==(const Equipment&) const = default;
    };

    std::variant<Inventory, Equipment> value;
    bool operator==(const HeldSource&) const = default;
};

// Nothing is held while `source` is none; `stack` may be none with a source set when the
// stack could not be built.
struct HeldItem {
    std::optional<shared::inventory::ItemStack> stack;
    std::optional<HeldSource> source;
    bool operator==(const HeldItem&) const = default;
};

} // namespace client::ui::hud
