#pragma once
// Full Unicode lower-casing of UTF-8 text (multi-character mappings and the final-sigma rule
// included), so keys built here match keys lower-cased the same way elsewhere.

#include <string>
#include <string_view>

namespace client::util {

// The lower-case form of UTF-8 text; invalid bytes are copied unchanged.
std::string to_lower(std::string_view text);

} // namespace client::util
