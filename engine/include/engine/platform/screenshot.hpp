#pragma once

#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 picture, rows from the top, as a player sees the window.
struct Screenshot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at (`x`, `y`) from the top-left corner; (0,0,0,0) outside the picture.
    glm::u8vec4 pixel(std::uint32_t x, std::uint32_t y) const;
};

// Reads the window's back buffer (what the next present() shows) of the current GL context.
// Call after drawing and before presenting: after a swap the back buffer is undefined.
Screenshot read_framebuffer(std::uint32_t width, std::uint32_t height);

// Writes `shot` as a PNG file; false if the file cannot be written.
bool write_png(const std::string& path, const Screenshot& shot);

// Reads a PNG (or any format stb_image knows) as RGBA8; none if it cannot be read.
std::optional<Screenshot> read_png(const std::string& path);

// read_framebuffer and write_png in one step, for tests and developers.
bool save_screenshot(const std::string& path, std::uint32_t width, std::uint32_t height);

} // namespace engine
