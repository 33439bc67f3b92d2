/*
 * Registers the world's resources and systems and builds and clears the scene of the Game state.
 * World assets are made at startup because `setup_game` reads their materials. Each entity spawned
 * there carries GameEntity, by which `teardown_game` finds it when the state is left.
 */
#include "world/mod.hpp"

#include "engine/app/state.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/components.hpp"
#include "map/island.hpp"
#include "state/app_state.hpp"
#include "world/anim.hpp"
#include "world/assets.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"
#include "world/terrain.hpp"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace client::world {

void WorldPlugin::build(engine::App& app) const {
    app.init_resource<camera::CameraZoom>();
    app.init_resource<input::MoveInput>();
    app.init_resource<input::KeyboardCaptured>();
    app.init_resource<input::PickResult>();

    app.add_systems(engine::Startup, assets::init_world_assets, camera::setup_camera);
    app.add_systems(engine::OnEnter(state::AppState::Game), setup_game);
    app.add_systems(engine::OnExit(state::AppState::Game), teardown_game);

    const auto in_game = engine::in_state(state::AppState::Game);
    app.add_systems(engine::Update, entities::sync_entities, entities::lerp_to_target,
                    anim::animate_walks, anim::trigger_attack_anims, camera::camera_follow,
                    camera::camera_zoom, terrain::animate_water, terrain::animate_water_waves,
                    terrain::merge_props, input::movement_input)
        .run_if(in_game);
    // Registered apart from the other systems because it needs an order: it tests UiHovered, so it
    // waits for the hover system. The label lets readers of PickResult run after it.
    app.add_systems(engine::Update, input::pick_system)
        .run_if(in_game)
        .label("pick_system")
        .after("ui_hover_system");
}

void setup_game(engine::World& world) {
    auto& cmd = world.commands();
    engine::Transform sun;
    // The rightmost rotation applies first: a tilt of -0.9 rad (about 52 degrees) around x, then a
    // turn of -0.6 rad around y. The z term is zero and changes nothing.
    sun.rotation = glm::angleAxis(-0.6f, glm::vec3(0, 1, 0)) *
                   glm::angleAxis(-0.9f, glm::vec3(1, 0, 0)) *
                   glm::angleAxis(0.0f, glm::vec3(0, 0, 1));
    cmd.spawn(GameEntity{},
              engine::DirectionalLight{.illuminance = 12000.0f, .shadows_enabled = true}, sun);
    world.insert_resource(engine::AmbientLight{.color = engine::Color::srgb(0.85f, 0.85f, 0.9f),
                                               .brightness = 320.0f});

    const auto& a = world.resource<assets::WorldAssets>();
    auto& meshes = world.resource_mut<engine::Assets<engine::Mesh>>();
    // May be null; the pointer is handed on as it is.
    engine::TaskPool* pool = world.try_resource_mut_unmarked<engine::TaskPool>();
    terrain::IslandMeshes island = terrain::build_island_meshes(pool);
    for (terrain::TerrainChunk& chunk : island.terrain) {
        cmd.spawn(GameEntity{}, engine::Mesh3d{meshes.add(std::move(chunk.mesh))},
                  engine::MeshMaterial3d{a.terrain_materials[static_cast<std::size_t>(chunk.kind)]},
                  engine::Transform{});
    }
    cmd.spawn(GameEntity{}, terrain::WaterSurface{}, engine::NotShadowCaster{},
              engine::NotShadowReceiver{}, engine::Mesh3d{meshes.add(std::move(island.water))},
              engine::MeshMaterial3d{a.water_material}, engine::Transform{});
    cmd.spawn(GameEntity{}, engine::Mesh3d{meshes.add(terrain::build_deep_plane())},
              engine::MeshMaterial3d{a.deep_material}, engine::Transform{});
}

void teardown_game(engine::World& world) {
    auto& cmd = world.commands();
    // An entity spawned by `setup_game` without GameEntity would outlive the state and be doubled
    // on the next entry.
    for (auto [e] : world.query<engine::Entity>(engine::With<GameEntity>{}))
        cmd.despawn_recursive(e);
    world.resource_mut<camera::CameraZoom>().value = 1.0f;
    // With a stale direction, re-entering while the same key is held would compare equal in
    // `movement_input` and send no move.
    world.resource_mut<input::MoveInput>().value = {};
}

// Tile and world units are the same: (3, 5) maps to x 3, z 5, with y taken from the ground height
// there.
glm::vec3 tile_to_world(float x, float z) {
    return {x, shared::map::ground_height(x, z), z};
}

} // namespace client::world
