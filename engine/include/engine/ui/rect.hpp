#pragma once

// An axis-aligned rectangle in logical pixels, origin at the window's top-left corner.

#include <glm/vec2.hpp>

namespace engine::ui {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // True when p lies inside (left/top edges included, right/bottom excluded).
    constexpr bool contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
    constexpr glm::vec2 min() const { return {x, y}; }
    constexpr glm::vec2 size() const { return {w, h}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine::ui
