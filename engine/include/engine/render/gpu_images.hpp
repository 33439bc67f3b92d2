#pragma once
// GPU textures for the image store, shared by the 3D renderer and the UI pass: each image becomes
// a texture with its own sampler settings; a render-target image also gets a framebuffer (sRGB
// BGRA colour plus depth) that cameras draw into. Colour formats marked sRGB are decoded to linear
// light when sampled. A render target is only re-created when its size changes, so writing the
// image's CPU data does not wipe what a camera drew.
// Needs a current OpenGL 3.3 core context. This class must be the only reader of the image
// store's change list.
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace engine {

class GpuImages {
public:
    GpuImages() = default;
    GpuImages(const GpuImages&) = delete;
    GpuImages& operator=(const GpuImages&) = delete;
    ~GpuImages();

    // Uploads images added or changed since the previous call, frees removed ones.
    void sync(Assets<Image>& images);
    // GL texture name of an image, 0 when it has none (yet).
    std::uint32_t texture(Handle<Image> handle) const;
    // Whether the image's texture decodes sRGB when sampled (its samples are linear light).
    bool is_srgb(Handle<Image> handle) const;
    // GL framebuffer of a render-target image, 0 when it is none.
    std::uint32_t framebuffer(Handle<Image> handle) const;
    // Pixels of an image's texture as stored on the GPU (rows top to bottom, the image's format).
    std::optional<Image> read_back(Handle<Image> handle) const;
    std::uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        std::uint32_t texture = 0;
        std::uint32_t framebuffer = 0;
        std::uint32_t depth = 0;
        std::uint32_t width = 0, height = 0;
        ImageFormat format = ImageFormat::Rgba8Srgb;
        bool render_target = false;
    };
    void destroy(Entry& e);

    std::unordered_map<Handle<Image>, Entry> entries_;
    std::uint64_t uploads_ = 0;
};

} // namespace engine
