#pragma once
// Colours as sRGB components from 0 to 1 (what the game's code writes), converted to linear
// light only where the renderer blends or lights them.
#include <cmath>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f; // sRGB-encoded, straight alpha

    static constexpr Color srgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color none() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

// One sRGB-encoded component to linear light.
inline float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The colour's rgb in linear light, alpha unchanged.
inline Color to_linear(Color c) {
    return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}

} // namespace engine
