#pragma once
// Numbers printed with a fixed count of decimals, rounded to nearest.

#include <cstdio>
#include <string>

namespace client::util {

// `value` with exactly `decimals` digits after the point ("60", "16.68").
inline std::string fixed(double value, int decimals) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return n < 0 ? std::string()
                 : std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? n : sizeof buf - 1);
}

} // namespace client::util
