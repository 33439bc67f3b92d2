// The island drawn on a real window (Xvfb in tests) from a test camera high over the south
// shore, saved as build/artifacts/world_terrain.png and checked at a few pixels.

#include "engine/assets/asset_server.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/startup.hpp"
#include "map/island.hpp"
#include "state/app_state.hpp"
#include "support/temp_dir.hpp"
#include "world/terrain.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace client::world {
namespace {

using client::testing::artifact_dir;

TEST(WorldTerrainShot, IslandFromAbove) {
    testing::TempDir dir;
    engine::App app;
    auto opened = client::testing::open_game_window(app, dir.path());
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    auto& window = *opened.app;
    window.step(2);

    engine::Transform eye = engine::Transform::from_xyz(160.0f, 150.0f, 400.0f);
    eye.look_at({160.0f, 0.0f, 165.0f});
    engine::Camera camera;
    camera.order = 5;
    app.world().spawn(camera, engine::Camera3d{}, eye);
    app.world().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);

    // Wait until every texture and model is in and the props have merged.
    auto ready = [&] {
        bool merged = false;
        for (auto [e] : app.world().query<engine::Entity>(engine::With<terrain::MergedProps>{})) {
            (void)e;
            merged = true;
        }
        return merged && app.world().resource<engine::AssetServer>().pending() == 0;
    };
    for (int i = 0; i < 600 && !ready(); ++i)
        window.step();
    ASSERT_TRUE(ready());
    window.step(3);

    const engine::Screenshot shot = window.capture();
    ASSERT_GT(shot.width, 0u);
    EXPECT_TRUE(engine::write_png((artifact_dir() / "world_terrain.png").string(), shot));

    // Bottom centre looks at open sea: blue dominates. The centre looks at the island: not sea.
    const glm::u8vec4 sea = shot.pixel(shot.width / 2, shot.height - 20);
    EXPECT_GT(sea.b, sea.r) << int(sea.r) << "," << int(sea.g) << "," << int(sea.b);
    const glm::u8vec4 land = shot.pixel(shot.width / 2, shot.height / 2);
    EXPECT_FALSE(land.b > land.r + 20 && land.b > land.g)
        << int(land.r) << "," << int(land.g) << "," << int(land.b);

    // A close look at the first bridge tile, its railings and planks, for the eye only.
    glm::ivec2 wood{0, 0};
    for (std::int32_t z = 0; z < 320 && wood == glm::ivec2(0, 0); ++z) {
        for (std::int32_t x = 0; x < 320; ++x) {
            if (shared::map::tile_kind(x, z) == shared::map::TileKind::Wood) {
                wood = {x, z};
                break;
            }
        }
    }
    for (auto [t] : app.world().query<engine::Transform>(engine::With<engine::Camera3d>{})) {
        *t = engine::Transform::from_xyz(float(wood.x) + 4.0f, 4.0f, float(wood.y) + 7.0f);
        t->look_at({float(wood.x) + 0.5f, 0.3f, float(wood.y) + 2.0f});
    }
    window.step(2);
    EXPECT_TRUE(
        engine::write_png((artifact_dir() / "world_bridge.png").string(), window.capture()));
    engine::ui::release_ui_gpu(app.world());
}

} // namespace
} // namespace client::world
