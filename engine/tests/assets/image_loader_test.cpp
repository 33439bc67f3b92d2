/*
 * Checks that image decoding returns the exact pixels and sampler it was given, and that
 * unreadable input gives an error result.
 */
#include "assets/gltf_fixture.hpp"
#include "engine/assets/image_loader.hpp"
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ImageLoader, DecodesPngAsSrgbRgbaWithTheGivenSampler) {
    // PNG is lossless, so the bytes must match exactly. The alpha of 128 would expose
    // premultiplied colours.
    auto png = fixture::png_bytes(2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
    ImageSampler repeat;
    repeat.address_u = repeat.address_v = AddressMode::Repeat;
    auto r = decode_image(png, repeat);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->width, 2u);
    EXPECT_EQ(r.value->height, 1u);
    EXPECT_EQ(r.value->format, ImageFormat::Rgba8Srgb);
    EXPECT_EQ(r.value->data, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 128}));
    EXPECT_EQ(r.value->sampler, repeat);
}

TEST(ImageLoader, RejectsBrokenBytes) {
    std::vector<std::uint8_t> junk(64, 7);
    auto r = decode_image(junk);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    // Empty input is a failure as well, not an empty image.
    EXPECT_FALSE(decode_image({}));
}

} // namespace
} // namespace engine
