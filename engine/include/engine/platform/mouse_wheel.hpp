#pragma once

#include <cstdint>

namespace engine {

// The unit of a wheel amount: lines (notched wheels) or pixels (touchpads).
enum class MouseScrollUnit : std::uint8_t { Line, Pixel };

// One wheel message; positive y scrolls forward (away from the user), positive x to the right.
struct MouseWheel {
    MouseScrollUnit unit = MouseScrollUnit::Line;
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const MouseWheel&) const = default;
};

} // namespace engine
