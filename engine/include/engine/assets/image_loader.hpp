#pragma once
// Decodes PNG (and the other formats stb_image reads) into an sRGB RGBA8 `Image`.
#include "engine/assets/load_result.hpp"
#include "engine/render/image.hpp"
#include <cstdint>
#include <span>

namespace engine {

// The image in `bytes` as RGBA8 sRGB, rows top to bottom, drawn with `sampler`.
LoadResult<Image> decode_image(std::span<const std::uint8_t> bytes,
                               const ImageSampler& sampler = {});

} // namespace engine
