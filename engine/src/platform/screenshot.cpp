/*
 * Captures the back buffer as tightly packed RGBA bytes, top row first, and moves such images to
 * and from PNG files. save_screenshot chains read_framebuffer into write_png, so it needs a
 * current GL context and must run before the buffers are swapped.
 */
#include "engine/platform/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace engine {

glm::u8vec4 Screenshot::pixel(std::uint32_t x, std::uint32_t y) const {
    if (x >= width || y >= height) return glm::u8vec4(0);
    // Four bytes per pixel, row by row: in an image 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 4
    // = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Screenshot read_framebuffer(std::uint32_t width, std::uint32_t height) {
    Screenshot shot{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    // A zero width or height ends here without touching GL; write_png then rejects the empty
    // image, so save_screenshot returns false.
    if (shot.rgba.empty()) return shot;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding. An alignment of 8 would pad a row of 3 pixels
    // from 12 bytes to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                 GL_UNSIGNED_BYTE, shot.rgba.data());
    // GL's rows start at the bottom.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends toward the middle; with height 5, rows 0 and 4 then 1 and 3 trade
    // places, and row 2 stays.
    for (std::uint32_t y = 0; y < height / 2; ++y) {
        std::uint8_t* a = shot.rgba.data() + y * row;
        std::uint8_t* b = shot.rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return shot;
}

bool write_png(const std::string& path, const Screenshot& shot) {
    if (shot.width == 0 || shot.height == 0 ||
        shot.rgba.size() != std::size_t(shot.width) * shot.height * 4)
        return false;
    return stbi_write_png(path.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height),
                          4, shot.rgba.data(), static_cast<int>(shot.width * 4)) != 0;
}

std::optional<Screenshot> read_png(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb return RGBA whatever the file holds, so n plays no part in the size
    // below.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Screenshot shot{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                    std::vector<std::uint8_t>(data, data + std::size_t(w) * h * 4)};
    stbi_image_free(data);
    return shot;
}

bool save_screenshot(const std::string& path, std::uint32_t width, std::uint32_t height) {
    return write_png(path, read_framebuffer(width, height));
}

} // namespace engine
