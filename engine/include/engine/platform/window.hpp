#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// Windowed, or borderless fullscreen on the monitor the window is on.
enum class WindowMode : std::uint8_t { Windowed, BorderlessFullscreen };

// Presentation: with vertical sync (adaptive where the driver offers it) or without.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync };

// Size of a window: physical pixels and the scale factor that maps them to logical pixels.
// Defaults: 1280 x 720 physical pixels, scale factor 1, no override.
struct WindowResolution {
    std::uint32_t physical_width = 1280;
    std::uint32_t physical_height = 720;
    // The display's own factor, reported by the backend.
    float base_scale_factor = 1.0f;
    // When set, used in place of the display's factor.
    std::optional<float> scale_factor_override;

    // The factor in force: the override when set, else the display's.
    float scale_factor() const { return scale_factor_override.value_or(base_scale_factor); }
    // Width in logical pixels.
    float width() const { return static_cast<float>(physical_width) / scale_factor(); }
    // Height in logical pixels.
    float height() const { return static_cast<float>(physical_height) / scale_factor(); }

    bool operator==(const WindowResolution&) const = default;
};

// The primary window as systems see and change it. Title, requested size, mode and present
// mode are requests: the window plugin applies changes to the live window each frame. The
// cursor position and focus are written by the input step from the backend's events.
// Defaults: title "App", 1280 x 720, windowed, vertical sync on.
struct Window {
    std::string title = "App";
    WindowResolution resolution;
    WindowMode mode = WindowMode::Windowed;
    PresentMode present_mode = PresentMode::AutoVsync;
    // Cursor in physical pixels from the top-left corner; none while outside the window.
    std::optional<glm::vec2> physical_cursor_position;
    bool focused = false;

    // The factor in force (see WindowResolution::scale_factor).
    float scale_factor() const { return resolution.scale_factor(); }
    // Cursor in logical pixels from the top-left corner; none while outside the window.
    std::optional<glm::vec2> cursor_position() const {
        if (!physical_cursor_position) return std::nullopt;
        return *physical_cursor_position / scale_factor();
    }
    // Width in logical pixels.
    float width() const { return resolution.width(); }
    // Height in logical pixels.
    float height() const { return resolution.height(); }

    bool operator==(const Window&) const = default;
};

} // namespace engine
