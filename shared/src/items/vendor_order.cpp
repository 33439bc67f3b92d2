/*
 * Ranks an item for a vendor window from its catalogue entry, and equipment further by the first
 * slot it may go into.
 */
#include "items/vendor_order.hpp"

#include "equipment/rules.hpp"
#include "items/catalogue.hpp"

namespace shared::items {

std::int32_t vendor_sort_order(std::string_view item) {
    const ItemDef* def = item_by_name(item);
    if (!def) return 999;
    if (def->name == "Bread") return 1;
    if (def->item_type != ItemType::Equipment) return 2;
    auto slots = equipment::valid_equipment_slots(item);
    if (!slots || slots->empty()) return 3;
    // Adding 10 keeps slotted equipment behind keys 1 to 3.
    return 10 + static_cast<std::int32_t>(slots->front());
}

} // namespace shared::items
