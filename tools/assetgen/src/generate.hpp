// assetgen entry point: writes every asset file of the game below an asset root.
//
// Layout: models/{player,skeleton,goblin,orc,ghoul,vendor,tree,rock}.glb,
// textures/{water,beach,grass,path,desert,wood}.png, textures/gui/{BackPack,Chest}.png and
// textures/items/{icon}.png for every catalogue item. Same bytes on every run.
#pragma once

#include "gltf_writer.hpp"

#include <string>
#include <vector>

namespace assetgen {

// Paths (relative to the asset root) of every file generate_all writes.
std::vector<std::string> asset_paths();

// Model stems under models/, in the order written.
std::vector<std::string> model_names();

// Builds the named model ("player" ... "rock"); an empty model for an unknown name.
ModelDesc build_model(const std::string& name);

// Writes every asset below root, creating folders; the first failure stops it.
Status generate_all(const std::string& root);

} // namespace assetgen
