/*
 * Sets up the asset stores and the server that fills them, and moves finished loads into the world
 * during Update. The stores are created before the server, which is built from them, and a system
 * then hands them to the server again whenever loads are pending.
 */
#include "engine/assets/asset_plugin.hpp"
#include "engine/anim/graph.hpp"
#include "engine/platform/exe_path.hpp"
#include <system_error>

namespace engine {

AssetStores world_asset_stores(World& world) {
    return {world.try_resource_mut<Assets<Image>>(),
            world.try_resource_mut<Assets<Mesh>>(),
            world.try_resource_mut<Assets<StandardMaterial>>(),
            world.try_resource_mut<Assets<Gltf>>(),
            world.try_resource_mut<Assets<GltfNode>>(),
            world.try_resource_mut<Assets<GltfMesh>>(),
            world.try_resource_mut<Assets<Scene>>(),
            world.try_resource_mut<Assets<AnimationClip>>()};
}

void apply_loaded_assets(World& world) {
    AssetServer* server = world.try_resource_mut<AssetServer>();
    // Frames with nothing pending end here, before any store is fetched for mutation.
    if (!server || server->pending() == 0) return;
    AssetStores stores = world_asset_stores(world);
    if (stores.complete()) server->apply_loaded(stores);
}

std::filesystem::path default_asset_root() {
    const std::filesystem::path exe = executable_path();
    std::error_code ec;
    // Without a known executable path the working directory serves; the error code overload keeps
    // a failure there from throwing.
    if (exe.empty()) return std::filesystem::current_path(ec) / "assets";
    return exe.parent_path() / "assets";
}

void AssetPlugin::build(App& app) const {
    app.init_resource<Assets<Image>>();
    app.init_resource<Assets<Mesh>>();
    app.init_resource<Assets<StandardMaterial>>();
    app.init_resource<Assets<Gltf>>();
    app.init_resource<Assets<GltfNode>>();
    app.init_resource<Assets<GltfMesh>>();
    app.init_resource<Assets<Scene>>();
    app.init_resource<Assets<AnimationClip>>();
    app.init_resource<Assets<AnimationGraph>>();
    World& world = app.world();
    // A server inserted before the plugin is kept, and root is then ignored.
    if (!world.has_resource<AssetServer>())
        world.insert_resource(
            AssetServer(root.empty() ? default_asset_root() : root, world_asset_stores(world)));
    app.add_systems(Update, apply_loaded_assets).label("apply_loaded_assets");
}

} // namespace engine
