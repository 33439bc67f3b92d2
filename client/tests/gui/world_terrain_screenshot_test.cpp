// The island drawn on a real window (Xvfb in tests): from a test camera high over the south
// shore (build/artifacts/world_terrain.png, checked at a few pixels), and through the game camera
// at its farthest zoom (world_far_zoom.png), where every tree in the upper part of the view throws
// its whole shadow and open grass away from every prop carries none.

#include "engine/assets/asset_server.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/startup.hpp"
#include "map/island.hpp"
#include "state/app_state.hpp"
#include "support/temp_dir.hpp"
#include "world/camera.hpp"
#include "world/terrain.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace client::world {
namespace {

using client::testing::artifact_dir;

// Steps until every texture and model is in and the props have merged; false after 600 frames.
bool wait_for_island(engine::WindowedApp& window, engine::World& world) {
    auto ready = [&] {
        bool merged = false;
        for (auto [e] : world.query<engine::Entity>(engine::With<terrain::MergedProps>{})) {
            (void)e;
            merged = true;
        }
        return merged && world.resource<engine::AssetServer>().pending() == 0;
    };
    for (int i = 0; i < 600 && !ready(); ++i)
        window.step();
    return ready();
}

// The whole game on a window; every test starts on the title screen.
class WorldTerrainShot : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = client::testing::open_game_window(app, dir.path());
        if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.app);
        window->step(2);
    }
    void TearDown() override {
        if (window) engine::ui::release_ui_gpu(app.world());
    }

    testing::TempDir dir;
    engine::App app;
    std::unique_ptr<engine::WindowedApp> window;
};

TEST_F(WorldTerrainShot, IslandFromAbove) {
    auto& window = *this->window;

    engine::Transform eye = engine::Transform::from_xyz(160.0f, 150.0f, 400.0f);
    eye.look_at({160.0f, 0.0f, 165.0f});
    engine::Camera camera;
    camera.order = 5;
    app.world().spawn(camera, engine::Camera3d{}, eye);
    app.world().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);

    ASSERT_TRUE(wait_for_island(window, app.world()));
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
}

using shared::map::TileKind;

// The game's sun, as `setup_game` turns it.
const glm::vec3 sun_travel = glm::normalize(glm::vec3(0.351f, -0.783f, -0.513f));
// Height of a tree's crown centre above its foot.
constexpr float crown_height = 2.65f;

float luma(glm::u8vec4 p) {
    return 0.2126f * float(p.r) + 0.7152f * float(p.g) + 0.0722f * float(p.b);
}

// Whether any prop stands within `r` tiles of tile (x, z).
bool prop_near(std::int32_t x, std::int32_t z, std::int32_t r) {
    for (std::int32_t dz = -r; dz <= r; ++dz)
        for (std::int32_t dx = -r; dx <= r; ++dx)
            if (terrain::prop_on_tile(x + dx, z + dz)) return true;
    return false;
}

// Pixels the HUD covers on a 1920 x 1080 window: own plate, chat log, "Admin", bag buttons.
bool under_hud(glm::vec2 p) {
    return (p.x < 260 && p.y < 100) || (p.x < 460 && p.y > 780) || (p.x > 1800 && p.y < 60) ||
           (p.x > 1780 && p.y > 1000);
}

TEST_F(WorldTerrainShot, FarZoomTreesCastWholeShadowsAndOpenGrassHasNone) {
    auto& window = *this->window;
    app.world().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
    ASSERT_TRUE(wait_for_island(window, app.world()));
    app.world().resource_mut<camera::CameraZoom>().value = camera::max_zoom;
    window.step(3);
    const engine::Screenshot shot = window.capture();
    ASSERT_EQ(shot.width, 1920u);
    EXPECT_TRUE(engine::write_png((artifact_dir() / "world_far_zoom.png").string(), shot));

    std::optional<std::pair<engine::Camera, engine::GlobalTransform>> cam;
    for (auto [c, g] : app.world().query<const engine::Camera, const engine::GlobalTransform>(
             engine::With<camera::GameCamera>{}))
        cam.emplace(c, g);
    ASSERT_TRUE(cam);
    const glm::vec2 viewport{float(shot.width), float(shot.height)};
    auto screen = [&](glm::vec3 p) -> std::optional<glm::vec2> {
        auto v = engine::world_to_viewport(cam->first, cam->second, viewport, p);
        if (!v || v->x < 4 || v->y < 4 || v->x > viewport.x - 5 || v->y > viewport.y - 5 ||
            under_hud(*v))
            return std::nullopt;
        return v;
    };
    auto darkest = [&](glm::vec2 p) { // over a 3 x 3 patch
        float d = 255.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                d = std::min(d, luma(shot.pixel(std::uint32_t(p.x) + dx, std::uint32_t(p.y) + dy)));
        return d;
    };
    auto brightest = [&](glm::vec2 p) {
        float b = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                b = std::max(b, luma(shot.pixel(std::uint32_t(p.x) + dx, std::uint32_t(p.y) + dy)));
        return b;
    };

    // Open grass: tile centres with no prop within five tiles lie in full sun.
    std::vector<std::string> shaded_grass;
    std::vector<float> grass;
    std::vector<glm::vec2> grass_px;
    for (std::int32_t z = 0; z < shared::map::map_size; ++z)
        for (std::int32_t x = 0; x < shared::map::map_size; ++x) {
            if (shared::map::tile_kind(x, z) != TileKind::Grass || prop_near(x, z, 5)) continue;
            const float px = float(x) + 0.5f, pz = float(z) + 0.5f;
            if (auto p = screen({px, shared::map::ground_height(px, pz), pz})) {
                grass.push_back(brightest(*p));
                grass_px.push_back(*p);
            }
        }
    ASSERT_GE(grass.size(), 20u) << "the view shows too little open grass to judge";
    std::vector<float> sorted = grass;
    std::sort(sorted.begin(), sorted.end());
    const float sunlit = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < grass.size(); ++i)
        if (darkest(grass_px[i]) < 0.75f * sunlit)
            shaded_grass.push_back(std::to_string(int(grass_px[i].x)) + "," +
                                   std::to_string(int(grass_px[i].y)));
    EXPECT_TRUE(shaded_grass.empty())
        << shaded_grass.size() << " open grass spots in shadow, first at " << shaded_grass[0];

    // Trees whose foot is in the upper third of the view: the ground under the middle of the
    // crown's shadow is dark, unless another prop stands near enough to hide or shade it.
    int judged = 0;
    std::vector<std::string> unshaded;
    for (std::int32_t z = 0; z < shared::map::map_size; ++z)
        for (std::int32_t x = 0; x < shared::map::map_size; ++x) {
            if (terrain::prop_on_tile(x, z) != terrain::Prop::Tree) continue;
            const glm::vec3 foot = glm::vec3(terrain::prop_pose(x, z)[3]);
            const auto at = screen(foot);
            if (!at || at->y > viewport.y / 3.0f) continue;
            const glm::vec3 crown = foot + glm::vec3(0, crown_height, 0);
            const glm::vec3 shadow = crown + sun_travel * (crown_height / -sun_travel.y);
            const auto s = screen(shadow);
            bool crowded = false;
            for (std::int32_t dz = -3; dz <= 3; ++dz)
                for (std::int32_t dx = -3; dx <= 3; ++dx)
                    crowded = crowded || ((dx || dz) && terrain::prop_on_tile(x + dx, z + dz));
            if (!s || crowded) continue;
            ++judged;
            if (brightest(*s) > 0.6f * sunlit)
                unshaded.push_back(std::to_string(int(at->x)) + "," + std::to_string(int(at->y)));
        }
    EXPECT_GE(judged, 5) << "too few lone trees at the top of the view to judge";
    EXPECT_TRUE(unshaded.empty()) << unshaded.size() << " of " << judged
                                  << " upper trees without a shadow, first at " << unshaded[0];
}

} // namespace
} // namespace client::world
