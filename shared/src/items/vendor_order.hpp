#pragma once
// Vendor row order: smaller keys come first (Bread, other goods, then equipment by slot).
#include <cstdint>
#include <string_view>

namespace shared::items {

// Sort key of an item in a vendor window; 999 for a name missing from the catalogue.
std::int32_t vendor_sort_order(std::string_view item);

} // namespace shared::items
