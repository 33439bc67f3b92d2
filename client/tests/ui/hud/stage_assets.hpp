#pragma once
// The world assets the mob catalogue reads (the four mob scenes and their clips), loaded from
// the generated models, for HUD tests that run without the world's own start-up.

#include "engine/assets/asset_server.hpp"
#include "engine/ecs/world.hpp"
#include "world/assets.hpp"

#include <string>

namespace client::ui::hud::testing {

// Inserts `WorldAssets` with the mob scenes and clips loading from the asset root.
inline void insert_mob_assets(engine::World& world) {
    auto& server = world.resource_mut<engine::AssetServer>();
    world::assets::WorldAssets assets;
    const char* names[] = {"skeleton", "goblin", "orc", "ghoul"};
    engine::Handle<engine::Scene>* scenes[] = {&assets.skeleton_scene, &assets.goblin_scene,
                                               &assets.orc_scene, &assets.ghoul_scene};
    for (int i = 0; i < 4; ++i) {
        const std::string file = std::string("models/") + names[i] + ".glb";
        *scenes[i] = server.load<engine::Scene>(file + "#Scene0");
        const int order[] = {2, 0, 1}; // walk, attack, idle
        for (int slot = 0; slot < 3; ++slot)
            assets.mob_clips[i][slot] = server.load<engine::AnimationClip>(
                file + "#Animation" + std::to_string(order[slot]));
    }
    world.insert_resource(std::move(assets));
}

} // namespace client::ui::hud::testing
