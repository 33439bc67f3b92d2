#pragma once
// EquipmentMap: one character's equipment, slot key -> item name, as PlayerData carries it.
// Neither keys nor names are checked; rules treat unknown names as contributing nothing.
#include <map>
#include <string>

namespace shared::equipment {

using EquipmentMap = std::map<std::string, std::string>;

} // namespace shared::equipment
