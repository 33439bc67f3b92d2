#pragma once
// wyrand: the 64-bit generator behind mob damage rolls and random path tiles.
//
// The state is a plain std::uint64_t owned by the caller; every call advances it in place, so a
// server can keep one per world and tests can replay a sequence from a known seed. Bounded
// draws use Lemire's multiply-and-shift with rejection, so they are exactly uniform.
#include <cstdint>

namespace shared::rng {

// One wyrand step: advances `state` and returns the 64-bit output.
constexpr std::uint64_t wyrand_next(std::uint64_t& state) {
    state += 0x2d358dccaa6c78a5ull;
    const unsigned __int128 product =
        static_cast<unsigned __int128>(state) * (state ^ 0x8bb84b93962eacc9ull);
    return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
}

// A 32-bit draw: the low half of one step's output.
constexpr std::uint32_t wyrand_u32(std::uint64_t& state) {
    return static_cast<std::uint32_t>(wyrand_next(state));
}

// A uniform draw from 0 to n - 1 (n > 0); each rejected draw also advances `state`.
constexpr std::uint32_t wyrand_bounded(std::uint64_t& state, std::uint32_t n) {
    std::uint64_t m = std::uint64_t{wyrand_u32(state)} * n;
    auto lo = static_cast<std::uint32_t>(m);
    if (lo < n) {
        const std::uint32_t t = (0u - n) % n; // (2^32 - n) mod n
        while (lo < t) {
            m = std::uint64_t{wyrand_u32(state)} * n;
            lo = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

} // namespace shared::rng
