#pragma once
// CPU-side image: pixels plus the sampler the renderer uses when it draws with it.
// The default image is one white pixel; loaders and render targets replace it.
#include <cstdint>
#include <vector>

namespace engine {

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };

struct ImageSampler {
    AddressMode address_u = AddressMode::ClampToEdge;
    AddressMode address_v = AddressMode::ClampToEdge;
    AddressMode address_w = AddressMode::ClampToEdge;
    FilterMode mag_filter = FilterMode::Linear;
    FilterMode min_filter = FilterMode::Linear;
    FilterMode mipmap_filter = FilterMode::Linear;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
    std::uint16_t anisotropy_clamp = 1;

    bool operator==(const ImageSampler&) const = default;
};

enum class ImageFormat : std::uint8_t {
    Rgba8Srgb,  // colour textures (glTF base colour, PNGs)
    Rgba8Unorm, // data textures
    Bgra8Srgb,  // render targets
    R8Unorm,    // single-channel masks
};

struct Image {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    ImageFormat format = ImageFormat::Rgba8Srgb;
    std::vector<std::uint8_t> data{255, 255, 255, 255}; // rows top to bottom, tightly packed
    ImageSampler sampler{};
    bool render_target = false; // a camera may draw into it

    // A square render-target image of `size` pixels, BGRA 8-bit sRGB, cleared to transparent.
    static Image render_target_square(std::uint32_t size) {
        Image img;
        img.width = img.height = size;
        img.format = ImageFormat::Bgra8Srgb;
        img.data.assign(std::size_t(size) * size * 4, 0);
        img.render_target = true;
        return img;
    }
};

} // namespace engine
