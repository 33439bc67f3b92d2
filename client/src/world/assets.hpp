#pragma once
// The world's models, clips and materials, loaded once at start-up and kept for the whole run.
//
// What: `WorldAssets` holds the handles; `init_world_assets` starts every load and builds the
// terrain, water and deep materials. Loads finish asynchronously: handles are valid at once, and
// a file that fails to load only leaves its handle without an asset.
// Use: read `WorldAssets` anywhere after start-up; never change it.

#include "engine/anim/clip.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene.hpp"

#include <array>
#include <string_view>

namespace client::world::assets {

using ClipHandle = engine::Handle<engine::AnimationClip>;
using MaterialHandle = engine::Handle<engine::StandardMaterial>;

struct WorldAssets {
    engine::Handle<engine::Scene> player_scene;
    engine::Handle<engine::Scene> skeleton_scene;
    engine::Handle<engine::Scene> goblin_scene;
    engine::Handle<engine::Scene> orc_scene;
    engine::Handle<engine::Scene> ghoul_scene;
    engine::Handle<engine::Scene> vendor_scene; // every NPC
    engine::Handle<engine::Gltf> tree;
    engine::Handle<engine::Gltf> rock;
    std::array<ClipHandle, 4> player_clips;             // walk, attack, idle, sit
    std::array<std::array<ClipHandle, 3>, 4> mob_clips; // per MobKind: walk, attack, idle
    std::array<MaterialHandle, 6> terrain_materials;    // by TileKind value
    MaterialHandle water_material;
    MaterialHandle deep_material;
};

// Repeating, nearest-filtered sampling for the water and wood textures.
engine::ImageSampler repeat_sampler();

// A rough material showing "textures/{name}.png", sampled repeating when `repeat` is set.
MaterialHandle init_world_assets_tex(engine::AssetServer& server,
                                     engine::Assets<engine::StandardMaterial>& materials,
                                     std::string_view name, bool repeat);

// Start-up system: starts every world load and inserts `WorldAssets`.
void init_world_assets(engine::World& world);

} // namespace client::world::assets
