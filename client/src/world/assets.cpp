/*
 * Requests the world's textures, models and clips from the asset server and builds the materials
 * that use them. The handles are gathered in a local WorldAssets, which is moved into the world as
 * a resource at the end through the command queue. Position carries meaning in its arrays: clips
 * are stored by animation slot, mobs by kind and terrain by tile value, so reordering a list here
 * changes what other code shows.
 */
#include "world/assets.hpp"

#include <string>

namespace client::world::assets {

namespace {

std::string model_path(std::string_view model) {
    return "models/" + std::string(model) + ".glb";
}

} // namespace

engine::ImageSampler repeat_sampler() {
    // Wrapping in U and V lets coordinates beyond 0 to 1 tile the image, and nearest filtering
    // keeps its pixels hard-edged.
    return {
        .address_u = engine::AddressMode::Repeat,
        .address_v = engine::AddressMode::Repeat,
        .address_w = engine::AddressMode::ClampToEdge,
        .mag_filter = engine::FilterMode::Nearest,
        .min_filter = engine::FilterMode::Nearest,
        .mipmap_filter = engine::FilterMode::Nearest,
        .lod_min_clamp = 0.0f,
        .lod_max_clamp = 32.0f,
        .anisotropy_clamp = 1,
    };
}

MaterialHandle init_world_assets_tex(engine::AssetServer& server,
                                     engine::Assets<engine::StandardMaterial>& materials,
                                     std::string_view name, bool repeat) {
    const std::string path = "textures/" + std::string(name) + ".png";
    const auto image =
        repeat ? server.load_with_settings(path, repeat_sampler()) : server.load_image(path);
    return materials.add({.base_color_texture = image, .perceptual_roughness = 1.0f});
}

void init_world_assets(engine::World& world) {
    auto& server = world.resource_mut<engine::AssetServer>();
    auto& materials = world.resource_mut<engine::Assets<engine::StandardMaterial>>();
    const auto water_tex = server.load_with_settings("textures/water.png", repeat_sampler());
    const auto beach_tex = server.load_image("textures/beach.png");

    WorldAssets a;
    const MaterialHandle sea_floor = materials.add({
        .base_color = engine::Color::srgb(0.55f, 0.62f, 0.55f),
        .base_color_texture = beach_tex,
        .perceptual_roughness = 1.0f,
    });
    // The alpha of 0.42 shows the ground through the water only because the mode is Blend. The
    // lower roughness makes it shinier than the terrain.
    a.water_material = materials.add({
        .base_color = engine::Color::srgb(0.55f, 0.8f, 1.0f, 0.42f),
        .base_color_texture = water_tex,
        .perceptual_roughness = 0.2f,
        .alpha_mode = engine::AlphaMode::Blend,
    });
    // No texture is set, so this surface is one flat colour.
    engine::StandardMaterial deep;
    deep.base_color = engine::Color::srgb(0.16f, 0.32f, 0.42f);
    deep.perceptual_roughness = 1.0f;
    a.deep_material = materials.add(deep);

    a.player_scene = server.load_scene(model_path("player"), 0);
    a.skeleton_scene = server.load_scene(model_path("skeleton"), 0);
    a.goblin_scene = server.load_scene(model_path("goblin"), 0);
    a.orc_scene = server.load_scene(model_path("orc"), 0);
    a.ghoul_scene = server.load_scene(model_path("ghoul"), 0);
    a.vendor_scene = server.load_scene(model_path("vendor"), 0);
    a.tree = server.load_gltf("models/tree.glb");
    a.rock = server.load_gltf("models/rock.glb");

    // Animation numbers inside the model file, listed in slot order: walk is 3, attack 0, idle 1
    // and sit 2.
    const std::uint32_t player_anims[4] = {3, 0, 1, 2};
    for (std::size_t i = 0; i < 4; ++i)
        a.player_clips[i] = server.load_animation(model_path("player"), player_anims[i]);
    // The order must match the MobKind values, since mob_clips is indexed by the kind.
    const std::string_view mobs[4] = {"skeleton", "goblin", "orc", "ghoul"};
    // Walk is 2, attack 0 and idle 1. Mobs have no sit clip here; their idle clip is used again
    // for that slot when an entity is built.
    const std::uint32_t mob_anims[3] = {2, 0, 1};
    for (std::size_t m = 0; m < 4; ++m) {
        for (std::size_t i = 0; i < 3; ++i)
            a.mob_clips[m][i] = server.load_animation(model_path(mobs[m]), mob_anims[i]);
    }

    // Slot 0 is the sea floor, a tinted beach texture, so the named textures shift up by one:
    // grass lands in 1 and wood in 5. Only wood, at k == 4, repeats.
    a.terrain_materials[0] = sea_floor;
    const std::string_view textured[5] = {"grass", "path", "desert", "beach", "wood"};
    for (std::size_t k = 0; k < 5; ++k)
        a.terrain_materials[k + 1] = init_world_assets_tex(server, materials, textured[k], k == 4);
    world.commands().insert_resource(std::move(a));
}

} // namespace client::world::assets
