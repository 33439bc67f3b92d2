#pragma once
// Strict UTF-8 validation (no overlong forms, no surrogates, nothing above U+10FFFF).

#include <string_view>

namespace client::util {

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

} // namespace client::util
