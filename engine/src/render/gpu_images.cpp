/*
 * Keeps GL textures, and framebuffers for render targets, in step with the image assets. A sync
 * walks the changed handles and frees, rebuilds or only re-samples each entry; the lookups then
 * read the same entry table by handle. All GL work needs a current context. Sync restores the
 * framebuffer binding it found, but not the texture binding.
 */
#include "engine/render/gpu_images.hpp"

#include "engine/log/log.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <string>

namespace engine {

namespace {

// How one image format maps to GL: the storage on the GPU, the channel order of the bytes in
// memory, and the pixel size used for size checks and read-back.
struct GlFormat {
    GLint internal;
    GLenum format;
    std::size_t bytes_per_pixel;
};

GlFormat gl_format(ImageFormat f) {
    switch (f) {
    case ImageFormat::Rgba8Srgb:
        return {GL_SRGB8_ALPHA8, GL_RGBA, 4};
    case ImageFormat::Rgba8Unorm:
        return {GL_RGBA8, GL_RGBA, 4};
    // The storage is the same as for Rgba8Srgb; only the byte order of the uploaded data differs.
    case ImageFormat::Bgra8Srgb:
        return {GL_SRGB8_ALPHA8, GL_BGRA, 4};
    case ImageFormat::R8Unorm:
        return {GL_R8, GL_RED, 1};
    }
    return {GL_RGBA8, GL_RGBA, 4};
}

GLint gl_wrap(AddressMode m) {
    switch (m) {
    case AddressMode::Repeat:
        return GL_REPEAT;
    case AddressMode::MirrorRepeat:
        return GL_MIRRORED_REPEAT;
    case AddressMode::ClampToEdge:
        return GL_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

// A mipmap filter on a texture that has only its base level would make it incomplete, and it would
// not sample properly. So the mipmap setting counts only when levels were generated.
GLint gl_min_filter(const ImageSampler& s, bool mipmapped) {
    bool lin = s.min_filter == FilterMode::Linear;
    if (!mipmapped) return lin ? GL_LINEAR : GL_NEAREST;
    bool mip_lin = s.mipmap_filter == FilterMode::Linear;
    if (lin) return mip_lin ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return mip_lin ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

void apply_sampler(const ImageSampler& s, bool mipmapped) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_wrap(s.address_u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_wrap(s.address_v));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_min_filter(s, mipmapped));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    s.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, s.lod_min_clamp);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, s.lod_max_clamp);
}

} // namespace

GpuImages::~GpuImages() {
    // Without a context (torn down first at exit) there is nothing left to free.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& [h, e] : entries_)
        destroy(e);
}

// Resetting the entry clears the freed names, so it can be refilled or destroyed again without
// deleting anything twice.
void GpuImages::destroy(Entry& e) {
    if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    if (e.texture) glDeleteTextures(1, &e.texture);
    e = Entry{};
}

void GpuImages::sync(Assets<Image>& images) {
    // Building a render target binds its own framebuffer, so the caller's binding is saved here
    // and put back after the loop.
    GLint prev_fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fb);
    for (Handle<Image> h : images.take_changed()) {
        const Image* img = images.get(h);
        auto it = entries_.find(h);
        // A changed handle without an image has been removed, so its GPU objects go as well.
        if (!img) {
            if (it != entries_.end()) {
                destroy(it->second);
                entries_.erase(it);
            }
            continue;
        }
        GlFormat f = gl_format(img->format);
        // Widened before multiplying, so large images do not overflow 32 bits. A 640x480 RGBA
        // image needs 640 * 480 * 4 = 1228800 bytes.
        std::size_t need = std::size_t(img->width) * img->height * f.bytes_per_pixel;
        // A render target may come without pixels, since cameras fill it; any other image needs at
        // least the full byte count.
        if (img->width == 0 || img->height == 0 ||
            (!img->render_target && img->data.size() < need)) {
            log::warn("render",
                      "image " + std::to_string(h.id) + " has no valid pixels and is not drawn");
            if (it != entries_.end()) {
                destroy(it->second);
                entries_.erase(it);
            }
            continue;
        }
        Entry& e = entries_[h];
        // Size and format must match too, because either change needs new storage and a new depth
        // buffer.
        bool same_target = e.render_target && img->render_target && e.width == img->width &&
                           e.height == img->height && e.format == img->format;
        if (same_target) {
            // Keep what cameras drew; only the sampler may have changed.
            glBindTexture(GL_TEXTURE_2D, e.texture);
            apply_sampler(img->sampler, false);
            continue;
        }
        destroy(e);
        e.width = img->width;
        e.height = img->height;
        e.format = img->format;
        e.render_target = img->render_target;
        glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        // Rows are tightly packed. With GL's default alignment of 4, a 5-pixel-wide R8 image would
        // be read as 8 bytes per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Only a render target can get here with too few bytes; a null pointer then allocates the
        // storage without filling it.
        const void* pixels = img->data.size() >= need ? img->data.data() : nullptr;
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, GLsizei(img->width), GLsizei(img->height), 0,
                     f.format, GL_UNSIGNED_BYTE, pixels);
        if (img->format == ImageFormat::R8Unorm) {
            // Shows the single channel as opaque grey: a stored 0.5 samples as (0.5, 0.5, 0.5, 1).
            GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        // Render targets keep one level, as generated levels would go stale whenever a camera
        // draws into the base level.
        bool mipmapped = !img->render_target;
        if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
        apply_sampler(img->sampler, mipmapped);
        // Sampler-only updates of a kept target do not count.
        ++uploads_;
        if (img->render_target) {
            glGenRenderbuffers(1, &e.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(e.width),
                                  GLsizei(e.height));
            glGenFramebuffers(1, &e.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture,
                                   0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      e.depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                log::error("render", "render target " + std::to_string(h.id) + " is incomplete");
                glDeleteFramebuffers(1, &e.framebuffer);
                e.framebuffer = 0;
            }
            if (!pixels) {
                // Storage allocated without pixels has undefined contents, so a new target starts
                // as transparent black.
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev_fb));
}

// Zero, GL's name for no texture, means that the handle has no entry.
std::uint32_t GpuImages::texture(Handle<Image> handle) const {
    auto it = entries_.find(handle);
    return it == entries_.end() ? 0 : it->second.texture;
}

bool GpuImages::is_srgb(Handle<Image> handle) const {
    auto it = entries_.find(handle);
    if (it == entries_.end()) return false;
    return it->second.format == ImageFormat::Rgba8Srgb ||
           it->second.format == ImageFormat::Bgra8Srgb;
}

// Zero means there is no framebuffer to draw into: the handle is unknown, is a plain image, or its
// target was incomplete. GL also uses zero for the window's framebuffer, so callers must check
// before binding.
std::uint32_t GpuImages::framebuffer(Handle<Image> handle) const {
    auto it = entries_.find(handle);
    return it == entries_.end() ? 0 : it->second.framebuffer;
}

// Copies the base level back from the GPU in the image's own format, and leaves that texture
// bound.
std::optional<Image> GpuImages::read_back(Handle<Image> handle) const {
    auto it = entries_.find(handle);
    if (it == entries_.end() || !it->second.texture) return {};
    const Entry& e = it->second;
    GlFormat f = gl_format(e.format);
    Image out;
    out.width = e.width;
    out.height = e.height;
    out.format = e.format;
    out.render_target = e.render_target;
    out.data.assign(std::size_t(e.width) * e.height * f.bytes_per_pixel, 0);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    // Makes GL write rows without padding, to fit the buffer sized above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, f.format, GL_UNSIGNED_BYTE, out.data.data());
    return out;
}

} // namespace engine
