#include "proto/wire.hpp"

namespace shared::proto {

bool valid_utf8(const std::uint8_t* s, std::size_t n, std::size_t& bad_at) {
    std::size_t i = 0;
    while (i < n) {
        // Most texts are ASCII: skip eight such bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, s + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0; // no overlong forms
            if (b == 0xED) hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90; // no overlong forms
            if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
        } else {
            bad_at = i;
            return false;
        }
        if (i + len > n || s[i + 1] < lo || s[i + 1] > hi) {
            bad_at = i;
            return false;
        }
        for (std::size_t k = 2; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                bad_at = i;
                return false;
            }
        }
        i += len;
    }
    return true;
}

} // namespace shared::proto
