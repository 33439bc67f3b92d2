// The world plugin in the assembled client: assets at start-up, the static world per entry.

#include "world/mod.hpp"

#include "engine/render/components.hpp"
#include "map/island.hpp"
#include "support/client_harness.hpp"
#include "world/assets.hpp"
#include "world/camera.hpp"
#include "world/input.hpp"
#include "world/terrain.hpp"

#include <gtest/gtest.h>

namespace client::world {
namespace {

using state::AppState;

// Runs the assembled client through its states. A step is needed after start before assets are
// looked at, and go() is the way into and out of the game state.
class WorldPluginTest : public ::testing::Test {
protected:
    void go(AppState s) {
        // Setting NextState is only a request; the step that follows carries out the change,
        // including the exit and entry work that the tests look at right afterwards.
        h.world().resource_mut<engine::NextState<AppState>>().set(s);
        h.step();
    }
    template <class C>
    int count() {
        int n = 0;
        for (auto [e] : h.world().query<engine::Entity>(engine::With<C>{})) {
            (void)e;
            ++n;
        }
        return n;
    }
    // Meshes standing on their own in the world (not parts of a spawned model, such as the
    // HUD's catalogue previews).
    int loose_meshes() {
        int n = 0;
        // Parts of a model hang below a parent entity, so leaving out entities with a Parent keeps
        // just the free-standing meshes.
        for (auto [e] : h.world().query<engine::Entity>(engine::With<engine::Mesh3d>{},
                                                        engine::Without<engine::Parent>{})) {
            (void)e;
            ++n;
        }
        return n;
    }
    // Must stay above the harness, which is built from this path and has to be destroyed before
    // the directory is.
    testing::TempDir dir;
    testing::ClientHarness h{dir.path()};
};

// The first half needs one step only, since handles and materials exist before any file has been
// read. The second half waits for the files themselves.
TEST_F(WorldPluginTest, AssetsAndMaterialsAfterStartUp) {
    h.step();
    const auto& a = h.world().resource<assets::WorldAssets>();
    const auto& mats = h.world().resource<engine::Assets<engine::StandardMaterial>>();
    // Returns a copy and dereferences the lookup unchecked, so the handle must already have its
    // material in the store.
    auto mat = [&](assets::MaterialHandle m) { return *mats.get(m); };
    EXPECT_EQ(mat(a.terrain_materials[0]).base_color, engine::Color::srgb(0.55f, 0.62f, 0.55f));
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(mat(a.terrain_materials[k]).perceptual_roughness, 1.0f) << k;
        EXPECT_TRUE(mat(a.terrain_materials[k]).base_color_texture) << k;
        // Material 0 is the one with a tint, checked above; the other five are white and so show
        // their textures unchanged.
        if (k > 0) {
            EXPECT_EQ(mat(a.terrain_materials[k]).base_color, engine::Color::white()) << k;
        }
    }
    // The sea floor and beach share one image; wood samples repeating.
    EXPECT_EQ(mat(a.terrain_materials[0]).base_color_texture,
              mat(a.terrain_materials[4]).base_color_texture);
    const auto water = mat(a.water_material);
    // The alpha of 0.42 shows the ground through the water only because blending is on.
    EXPECT_EQ(water.alpha_mode, engine::AlphaMode::Blend);
    EXPECT_EQ(water.base_color, engine::Color::srgb(0.55f, 0.8f, 1.0f, 0.42f));
    EXPECT_EQ(water.perceptual_roughness, 0.2f);
    EXPECT_FALSE(mat(a.deep_material).base_color_texture);
    EXPECT_EQ(mat(a.deep_material).base_color, engine::Color::srgb(0.16f, 0.32f, 0.42f));
    EXPECT_NE(a.player_clips[0], a.player_clips[1]);
    EXPECT_TRUE(a.mob_clips[3][2].is_set());
    EXPECT_NE(a.player_scene, a.vendor_scene);

    // Files arrive asynchronously; the clips, the props' whole files and the wood texture load
    // from the asset root, the wood sampled repeating.
    const auto wood = *mat(a.terrain_materials[5]).base_color_texture;
    auto& server = h.world().resource_mut<engine::AssetServer>();
    // Loading takes an unknown number of frames, so the harness keeps going until all three are
    // in, for at most 20 s. The image can be looked up only after that.
    ASSERT_TRUE(h.wait_until(
        [&] {
            return server.is_loaded(a.rock) && server.is_loaded(a.player_clips[0]) &&
                   server.is_loaded(wood);
        },
        std::chrono::seconds(20)));
    const engine::Image* image = h.world().resource<engine::Assets<engine::Image>>().get(wood);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sampler, assets::repeat_sampler());
}

// The second round would count two lights or a doubled set of meshes if the first exit had left
// anything behind.
TEST_F(WorldPluginTest, EachEntryBuildsOneStaticWorldAndExitClearsIt) {
    h.step();
    for (int round = 0; round < 2; ++round) {
        go(AppState::Game);
        EXPECT_EQ(count<engine::DirectionalLight>(), 1);
        EXPECT_EQ(count<terrain::WaterSurface>(), 1);
        // 66 terrain meshes, the water and the deep plane; merged props may have joined.
        EXPECT_EQ(loose_meshes() - count<terrain::MergedProps>(), 68);
        const auto& ambient = h.world().resource<engine::AmbientLight>();
        EXPECT_EQ(ambient.brightness, 320.0f);

        // Both values are moved off their defaults first, so that the checks after the exit prove
        // a reset and not an untouched value.
        h.world().resource_mut<camera::CameraZoom>().value = 1.7f;
        h.world().resource_mut<input::MoveInput>().value = {1.0f, 0.0f};
        go(AppState::Settings);
        // Everything spawned for the game has to carry GameEntity to be removed here; the ambient
        // light is a resource and outlives the exit.
        EXPECT_EQ(count<GameEntity>(), 0);
        EXPECT_EQ(h.world().resource<camera::CameraZoom>().value, 1.0f);
        EXPECT_EQ(h.world().resource<input::MoveInput>().value, (shared::proto::Vec2{0, 0}));
        EXPECT_EQ(h.world().resource<engine::AmbientLight>().brightness, 320.0f) << "stays";
    }
}

TEST_F(WorldPluginTest, PropsMergeOnceLoadedAndTheSunPointsDown) {
    h.step();
    go(AppState::Game);
    // Merging waits for the tree and rock files, which arrive some time after entry, hence the
    // wait for the first merged mesh.
    ASSERT_TRUE(
        h.wait_until([&] { return count<terrain::MergedProps>() > 0; }, std::chrono::seconds(20)));
    for (auto [light, t] :
         h.world().query<const engine::DirectionalLight, const engine::Transform>()) {
        EXPECT_EQ(light.illuminance, 12000.0f);
        EXPECT_TRUE(light.shadows_enabled);
        // The expected direction has length 1 within rounding. Its negative y of 0.783 means the
        // light falls at a little over 51 degrees below the horizontal.
        const glm::vec3 f = t.forward();
        EXPECT_NEAR(f.x, 0.351f, 1e-3f);
        EXPECT_NEAR(f.y, -0.783f, 1e-3f);
        EXPECT_NEAR(f.z, -0.513f, 1e-3f);
    }
    // The y of a converted tile position is the ground height at that same fractional point, here
    // the centre of tile (99, 72).
    EXPECT_EQ(tile_to_world(99.5f, 72.5f).y, shared::map::ground_height(99.5f, 72.5f));
}

} // namespace
} // namespace client::world
