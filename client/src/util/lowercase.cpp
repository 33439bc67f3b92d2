/*
 * Lower-cases UTF-8 in two passes: the whole text is decoded into an array of code points, then
 * each is mapped and encoded again. The array exists because the form of a capital sigma depends
 * on its neighbours on both sides. The mapping tries raw byte, sigma, multi-character table and
 * single table in that order, and a code point found in none is kept. The range tables and the
 * single table are searched by bisection, so the included table file must keep them sorted.
 */
#include "util/lowercase.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace client::util {
namespace {

struct LowerPair {
    std::uint32_t from;
    std::uint32_t to;
};
struct LowerMulti {
    std::uint32_t from;
    std::uint32_t to[3];
};
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

#include "util/lowercase_table.inc"

constexpr std::uint32_t capital_sigma = 0x3A3;

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], std::uint32_t cp) {
    // The search finds the first range starting after cp, so only the range before it can contain
    // cp. This holds only while ranges are sorted and do not overlap.
    const auto it =
        std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                         [](std::uint32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

// One decoded code point, or none for a byte that does not start valid UTF-8.
struct Decoded {
    std::optional<std::uint32_t> cp;
    std::size_t length = 1;
};

Decoded decode_at(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) return {c, 1};
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text gives no code point.
    if (len == 0 || s.size() - i < len) return {};
    // The mask keeps the payload bits of the lead byte. For E2 82 AC, len is 3 and the mask 0x0F,
    // so cp goes 0x2, 0x82, 0x20AC.
    std::uint32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes to
    // 0, below 0x80.
    static constexpr std::uint32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, len};
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Skips case-ignorable code points from `begin` in `step` direction; true when a cased one
// follows.
bool ignorable_then_cased(const std::vector<std::uint32_t>& cps, std::ptrdiff_t at,
                          std::ptrdiff_t step) {
    for (; at >= 0 && at < static_cast<std::ptrdiff_t>(cps.size()); at += step) {
        const std::uint32_t cp = cps[static_cast<std::size_t>(at)];
        if (in_ranges(case_ignorable_ranges, cp)) continue;
        return in_ranges(cased_ranges, cp);
    }
    // Reaching either end of the text counts as no cased neighbour.
    return false;
}

} // namespace

std::string to_lower(std::string_view text) {
    // Decode once; invalid bytes become markers above the code space and are copied back.
    constexpr std::uint32_t raw_byte = 0x80000000u;
    std::vector<std::uint32_t> cps;
    cps.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        // The marker keeps the byte in its low 8 bits, so a stray FF is stored as 0x800000FF. Only
        // one byte is consumed, and decoding resumes at the next.
        cps.push_back(d.cp ? *d.cp : raw_byte | static_cast<unsigned char>(text[i]));
        i += d.cp ? d.length : 1;
    }

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const std::uint32_t cp = cps[i];
        if (cp & raw_byte) {
            out += static_cast<char>(cp & 0xFF);
            continue;
        }
        if (cp == capital_sigma) {
            const auto at = static_cast<std::ptrdiff_t>(i);
            // Final means a cased letter before and none after, ignorable ones skipped: the last
            // sigma of a word becomes U+03C2, while a sigma standing alone becomes U+03C3.
            const bool final =
                ignorable_then_cased(cps, at - 1, -1) && !ignorable_then_cased(cps, at + 1, +1);
            append_utf8(out, final ? 0x3C2 : 0x3C3);
            continue;
        }
        const auto multi = std::find_if(std::begin(lower_multi), std::end(lower_multi),
                                        [&](const LowerMulti& m) { return m.from == cp; });
        if (multi != std::end(lower_multi)) {
            for (std::uint32_t to : multi->to) {
                // Zero marks an unused slot of a mapping shorter than three code points.
                if (to != 0) append_utf8(out, to);
            }
            continue;
        }
        const auto it =
            std::lower_bound(std::begin(lower_single), std::end(lower_single), cp,
                             [](const LowerPair& p, std::uint32_t c) { return p.from < c; });
        // The search stops at the first entry not below cp, which may belong to a larger code
        // point, hence the equality test.
        append_utf8(out, it != std::end(lower_single) && it->from == cp ? it->to : cp);
    }
    return out;
}

} // namespace client::util
