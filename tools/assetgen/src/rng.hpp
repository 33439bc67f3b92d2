// assetgen random numbers: a small seeded generator so every run draws the same values.
#pragma once

#include <cstdint>

namespace assetgen {

// splitmix64: tiny, seedable, good enough for scattering pebbles and jittering vertices.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    // Next 64 random bits.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform float in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

    // Uniform float in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

// Stateless hash of integer lattice coordinates to [0, 1); the basis of the value noise.
inline float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343ull ^
                      static_cast<std::uint32_t>(y) * 0xD8163841ull ^ seed * 0xCB1AB31Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

} // namespace assetgen
