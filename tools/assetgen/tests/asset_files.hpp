// Test helpers: where the build put the assets, loading them back, and saving pictures.
#pragma once

#include "painter.hpp"

#include <tiny_gltf.h>

#include <optional>
#include <string>

namespace assetgen::test {

// Absolute path of a file under the build's asset root.
std::string asset_path(const std::string& rel);

// Absolute path of a file under the build's artifact folder (created on demand).
std::string artifact_path(const std::string& name);

// Reads a .glb back with tinygltf; none when it fails to load.
std::optional<tinygltf::Model> load_glb(const std::string& path);

// Reads a PNG as RGBA floats; none when it fails to load.
std::optional<Image> load_png(const std::string& path);

// Pastes src into dst with its top-left corner at (x, y), scaled up by an integer factor.
void paste(Image& dst, const Image& src, int x, int y, int scale = 1);

} // namespace assetgen::test
