#pragma once

// UI colours: sRGB components from 0 to 1 with alpha last, drawn as given (no linear conversion),
// so a colour written by the game is the pixel value a player sees on an opaque node.

namespace engine::ui {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // An opaque sRGB colour.
    static constexpr Color srgb(float r, float g, float b) { return {r, g, b, 1.0f}; }
    // An sRGB colour with alpha.
    static constexpr Color srgba(float r, float g, float b, float a) { return {r, g, b, a}; }

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kTransparent{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace engine::ui
