#pragma once
// Handles of every model, animation clip and material of the world, built once at start-up.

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
    engine::Handle<engine::Scene> vendor_scene;
    engine::Handle<engine::Gltf> tree;
    engine::Handle<engine::Gltf> rock;
    // walk, attack, idle, sit
    std::array<engine::Handle<engine::AnimationClip>, 4> player_clips{};
    // Per mob kind (Skeleton, Goblin, Orc, Ghoul): walk, attack, idle.
    std::array<std::array<engine::Handle<engine::AnimationClip>, 3>, 4> mob_clips{};
    // By tile kind value.
    std::array<engine::Handle<engine::StandardMaterial>, 6> terrain_materials{};
    engine::Handle<engine::StandardMaterial> water_material;
    engine::Handle<engine::StandardMaterial> deep_material;
};

} // namespace client::world::assets
