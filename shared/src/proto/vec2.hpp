#pragma once
// Vec2: a point or direction on the ground plane; wire (x, y) is world (x, ground height, y).

namespace shared::proto {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Vec2&) const = default;
};

} // namespace shared::proto
