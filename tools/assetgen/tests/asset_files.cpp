/*
 * Builds file paths from two compile-time folders, reads models and pictures back, and composes
 * pictures out of smaller ones. Both loaders return an empty optional on failure and drop the
 * library's message. Loaded pixels become floats from 0 to 1, the form that paste blends.
 */
#include "asset_files.hpp"

#include <stb_image.h>

#include <filesystem>

namespace assetgen::test {

std::string asset_path(const std::string& rel) {
    return std::string(BRIMLOW_ASSET_DIR) + "/" + rel;
}

std::string artifact_path(const std::string& name) {
    std::filesystem::create_directories(BRIMLOW_ARTIFACT_DIR);
    return std::string(BRIMLOW_ARTIFACT_DIR) + "/" + name;
}

std::optional<tinygltf::Model> load_glb(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&model, &err, &warn, path)) return std::nullopt;
    return model;
}

std::optional<Image> load_png(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb return RGBA whatever the file holds, so the loop below can
    // step by 4 and ignore n.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (data == nullptr) return std::nullopt;
    Image img(w, h);
    for (int i = 0; i < w * h; ++i)
        img.pixels[static_cast<std::size_t>(i)] =
            glm::vec4(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]) / 255.0f;
    stbi_image_free(data);
    return img;
}

void paste(Image& dst, const Image& src, int x, int y, int scale) {
    for (int j = 0; j < src.height * scale; ++j)
        for (int i = 0; i < src.width * scale; ++i) {
            const int dx = x + i, dy = y + j;
            // Pixels that land outside dst are skipped, so x and y may be negative.
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            // Integer division repeats source pixels: at scale 3, i = 3, 4 and 5 all read column
            // 1.
            blend_over(dst.at(dx, dy), src.at(i / scale, j / scale));
        }
}

} // namespace assetgen::test
