/*
 * Turns pairs of hex digits into bytes for the tests, skipping characters that aren't hex digits,
 * so spacing is free.
 */
#pragma once
// Test helper: bytes written as hexadecimal text, e.g. hex("00 00 00 01 10").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shared::test {

inline std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0) continue;
        // high keeps the first digit of a pair, or -1; a lone last digit is dropped.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

} // namespace shared::test
