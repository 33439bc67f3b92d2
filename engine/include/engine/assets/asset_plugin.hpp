#pragma once
// Puts the asset stores and the `AssetServer` into the world and hands finished loads to the
// stores once per frame (system `apply_loaded_assets`, first in Update). Stores: images, meshes,
// standard materials, glTF files, nodes and meshes, scenes, animation clips and graphs.
#include "engine/app/app.hpp"
#include "engine/assets/asset_server.hpp"
#include <filesystem>

namespace engine {

struct AssetPlugin {
    // The asset root; empty means the folder "assets" beside the executable.
    std::filesystem::path root;
    void build(App& app) const;
};

// Pointers to the world's asset stores (null where a store is missing).
AssetStores world_asset_stores(World& world);

// System: moves finished loads into the stores.
void apply_loaded_assets(World& world);

// The folder "assets" beside the running executable (or beside the working directory when the
// executable's path cannot be read).
std::filesystem::path default_asset_root();

} // namespace engine
