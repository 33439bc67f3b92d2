// assetgen glTF writer: packs a ModelDesc into one binary glTF (.glb) with tinygltf.
//
// Every accessor gets exact min/max where glTF asks for them, buffer views are 4-byte aligned,
// and the byte layout depends only on the description, so the same model gives the same bytes.
#pragma once

#include "model.hpp"

#include <string>

namespace tinygltf {
class Model;
}

namespace assetgen {

// Outcome of a write: ok, or the reason it failed.
struct Status {
    bool ok = true;
    std::string error;
};

// Builds the tinygltf model of a description (one buffer, scene 0 = the description's roots).
tinygltf::Model to_gltf(const ModelDesc& desc);

// Writes the description as a .glb file at path.
Status write_glb(const ModelDesc& desc, const std::string& path);

} // namespace assetgen
