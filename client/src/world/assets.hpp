#pragma once
// Handles of every model, animation clip and material of the world.
//
// What: `WorldAssets`, built once at start-up and kept for the whole run; the handles are valid
// at once and their assets appear when loaded.
// Use: read it wherever a world model, clip or material is needed.

#include "engine/anim/clip.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/scene.hpp"

#include <array>

namespace client::world::assets {

struct WorldAssets {
    engine::Handle<engine::Scene> player_scene;
    engine::Handle<engine::Scene> skeleton_scene;
    engine::Handle<engine::Scene> goblin_scene;
    engine::Handle<engine::Scene> orc_scene;
    engine::Handle<engine::Scene> ghoul_scene;
    engine::Handle<engine::Scene> vendor_scene; // every NPC
    engine::Handle<engine::Gltf> tree;
    engine::Handle<engine::Gltf> rock;
    // walk, attack, idle, sit
    std::array<engine::Handle<engine::AnimationClip>, 4> player_clips{};
    // per MobKind (Skeleton, Goblin, Orc, Ghoul): walk, attack, idle
    std::array<std::array<engine::Handle<engine::AnimationClip>, 3>, 4> mob_clips{};
    // by TileKind value
    std::array<engine::Handle<engine::StandardMaterial>, 6> terrain_materials{};
    engine::Handle<engine::StandardMaterial> water_material;
    engine::Handle<engine::StandardMaterial> deep_material;
};

} // namespace client::world::assets
