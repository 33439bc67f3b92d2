/*
 * Decodes an encoded image held in memory with stb_image into a four-channel sRGB Image that
 * carries the caller's sampler.
 */
#include "engine/assets/image_loader.hpp"
#include <climits>
#include <stb_image.h>

namespace engine {

LoadResult<Image> decode_image(std::span<const std::uint8_t> bytes, const ImageSampler& sampler) {
    // stb_image takes the length as an int, so larger inputs must fail before the cast.
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX))
        return LoadResult<Image>::fail("empty or oversized image");
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        return LoadResult<Image>::fail(std::string("cannot decode image: ") +
                                       stbi_failure_reason());
    Image img;
    img.width = std::uint32_t(w);
    img.height = std::uint32_t(h);
    img.format = ImageFormat::Rgba8Srgb;
    img.data.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    img.sampler = sampler;
    // img.data has its own copy by now.
    stbi_image_free(pixels);
    return LoadResult<Image>::ok(std::move(img));
}

} // namespace engine
