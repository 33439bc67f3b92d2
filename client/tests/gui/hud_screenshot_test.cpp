// The HUD's plates, labels and FPS text, the pause menu and the mob catalogue with its live
// previews, drawn on a real window (Xvfb in tests) and saved under build/artifacts/.

#include "support/temp_dir.hpp"

#include "engine/app/state.hpp"
#include "engine/assets/handle.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/startup.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/stage_assets.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace client::ui::hud {
namespace {

using client::testing::artifact_dir;

using namespace engine::ui;
using state::AppState;

// Runs the whole game on a window, feeds it hand-made session and world state, and judges what is
// drawn. A test fills resources, requests the Game state, steps frames so that its changes reach
// the screen, and only then captures. The first test samples window pixels at places taken from
// laid-out nodes. The second reads the preview pictures back from the GPU and examines their
// edges, so the window's layout plays no part in its checks.
int grey(glm::u8vec4 p) {
    return (p.r + p.g + p.b) / 3;
}

// A skip in SetUp keeps the test body from running, but TearDown still runs, which is why it
// checks the window for null.
class HudShots : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = client::testing::open_game_window(app, dir.path());
        if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.app);
        app.world().init_resource<world::input::KeyboardCaptured>();
    }
    void TearDown() override {
        // The UI's GPU objects go while the window still exists; the members are destroyed only
        // after TearDown.
        if (window) engine::ui::release_ui_gpu(app.world());
    }
    engine::World& w() { return app.world(); }
    engine::Screenshot shoot(const std::string& name) {
        const engine::Screenshot shot = window->capture();
        EXPECT_GT(shot.width, 0u);
        EXPECT_TRUE(engine::write_png((artifact_dir() / (name + ".png")).string(), shot));
        return shot;
    }
    // Reads the pixel at an offset from the node's top left corner, dropping fractions: a node at
    // x 10.5 with dx 5 is read at column 15. The entity must already have a ComputedNode, and the
    // shot must show that same layout.
    glm::u8vec4 at(const engine::Screenshot& shot, engine::Entity e, float dx, float dy) {
        const auto r = w().get<ComputedNode>(e)->rect;
        return shot.pixel(static_cast<std::uint32_t>(r.x + dx),
                          static_cast<std::uint32_t>(r.y + dy));
    }
    // The argument serves only to name a component type; its value is not used. The loop returns
    // at its first match, so an empty result means no entity carries the marker.
    std::optional<engine::Entity> only_with(auto marker) {
        using M = decltype(marker);
        for (auto [e] : w().query<engine::Entity>(engine::With<M>{}))
            return e;
        return std::nullopt;
    }

    // Members are destroyed from the bottom up: the window goes before the app it was opened on,
    // and the folder holding the options file goes last.
    client::testing::TempDir dir;
    engine::App app;
    std::unique_ptr<engine::WindowedApp> window;
};

TEST_F(HudShots, PlatesPauseAndCatalogue) {
    using world::entities::EntityId;
    auto& session = w().resource_mut<state::Session>();
    session.account = "ann";
    session.character = "ann";
    auto& ws = w().resource_mut<state::WorldState>();
    ws.loaded = true;
    shared::proto::CharacterSnapshot me;
    me.name = "Ann";
    me.level = 3;
    me.xp = 300;
    // 30 of 40 gives the 75 percent bar width expected below.
    me.health = 30;
    me.max_health = 40;
    // The end is an absolute wall-clock time in seconds since the epoch, 42.5 seconds ahead of the
    // moment this line runs.
    me.food_buff_end =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() +
        42.5;
    // The player entity spawned below carries this same key, which ties it to the snapshot entry.
    ws.snapshot.characters["ann:ann"] = me;
    shared::proto::MobSnapshot goblin;
    goblin.name = "Goblin";
    goblin.health = 60;
    goblin.max_health = 100;
    // The number 7 links three things: this entry, the current target, where it is written as
    // text, and the mob entity spawned below.
    ws.snapshot.mobs[7] = goblin;
    shared::proto::NpcSnapshot vendor;
    vendor.name = "Quendal";
    ws.snapshot.npcs["npc1"] = vendor;
    w().insert_resource(state::CurrentTarget{"7", shared::proto::TargetType::Mob});
    w().resource_mut<plates::FpsMode>().value = 2;
    testing::insert_mob_assets(w());

    w().resource_mut<engine::NextState<AppState>>().set(AppState::Game);
    window->step();
    // The camera stands 20 units up and 16 back from the point it looks at. The mob and the vendor
    // are 4 units to either side of that point and the player 2 units nearer, so all three are in
    // front of it.
    engine::Transform eye = engine::Transform::from_xyz(160, 20, 260);
    eye.look_at({160, 0, 244});
    w().spawn(world::camera::GameCamera{}, engine::Camera{}, engine::Camera3d{}, eye);
    w().spawn(EntityId{EntityId::Mob{7}}, world::entities::RenderTarget{{156, 0, 244}});
    w().spawn(EntityId{EntityId::Npc{"npc1"}}, world::entities::RenderTarget{{164, 0, 244}});
    w().spawn(EntityId{EntityId::Player{"ann:ann"}}, world::entities::RenderTarget{{160, 0, 246}});
    window->step(3);

    auto shot = shoot("hud_plates");
    // Taken now because the pause shot replaces this one. A corner of 100 must fall below 62 once
    // paused; the extra 2 keeps the check passable for a nearly black corner.
    const int corner_before = grey(shot.pixel(1900, 1070));
    const auto hp = only_with(plates::PlayerHpBar{});
    ASSERT_TRUE(hp);
    EXPECT_EQ(w().get<Node>(*hp)->width, Val::percent(75));
    // Five pixels in from the bar's top left lies within the filled part, which must be strongly
    // red with little green.
    const auto fill = at(shot, *hp, 5, 5);
    EXPECT_GT(fill.r, 150) << "health fill";
    EXPECT_LT(fill.g, 90) << "health fill";
    const auto target = only_with(plates::TargetPlate{});
    EXPECT_EQ(w().get<Node>(*target)->display, Display::Flex);
    // Three entities were spawned, but two labels are expected.
    EXPECT_EQ(w().resource<plates::WorldLabels>().labels.size(), 2u);

    w().resource_mut<HudFlags>().paused = true;
    window->step(2);
    shot = shoot("hud_pause");
    // The half-black veil darkens the window corner to about half of what it showed.
    EXPECT_LT(grey(shot.pixel(1900, 1070)), corner_before * 0.6 + 2) << corner_before;

    // The pause is lifted first so that its veil does not darken the catalogue shot.
    w().resource_mut<HudFlags>().paused = false;
    w().resource_mut<HudFlags>().admin_open = true;
    // Let the mob models load and the previews run a while.
    for (int i = 0; i < 600; ++i) {
        window->step();
        const auto& scenes = w().resource<engine::Assets<engine::Scene>>();
        const auto& a = w().resource<world::assets::WorldAssets>();
        // Leaves the loop as soon as all four models are in the store. Otherwise it ends after 600
        // frames, which is 10 seconds of game time at the fixed 60 Hz step.
        if (scenes.get(a.skeleton_scene) && scenes.get(a.goblin_scene) && scenes.get(a.orc_scene) &&
            scenes.get(a.ghoul_scene))
            break;
    }
    window->step(10);
    shot = shoot("hud_catalogue");
    std::vector<engine::Entity> pictures;
    // Thumbnails are told from other image nodes by their laid-out width of exactly 120, so a
    // change to that size must be made here and in the middle sample at 60 too.
    for (auto [e, image] : w().query<engine::Entity, const ImageNode>())
        if (w().get<ComputedNode>(e) && w().get<ComputedNode>(e)->rect.w == 120)
            pictures.push_back(e);
    ASSERT_EQ(pictures.size(), 4u);
    for (engine::Entity p : pictures) {
        // Each thumbnail shows its clear colour at the corner and something else in the middle.
        const auto corner = at(shot, p, 2, 2);
        const auto middle = at(shot, p, 60, 60);
        // 0.15 * 255 is 38.25, so red values from 27 to 50 pass.
        EXPECT_NEAR(corner.r, 0.15 * 255, 12);
        EXPECT_NE(grey(corner), grey(middle)) << "an empty thumbnail";
    }

    w().resource_mut<admin::AdminState>().selected = shared::proto::MobKind::Goblin;
    window->step(10);
    shoot("hud_catalogue_detail");
}

// Pixels of a picture a camera drew into (BGRA, rows from the top) that differ from `clear` by
// more than a rounding step, on its outer ring `ring` pixels wide.
std::vector<std::string> off_ring(const engine::Image& img, engine::Color clear, int ring) {
    // Rounds to the nearest 8-bit step: 0.15 becomes 38 and 0.18 becomes 46. The wanted colour is
    // stored blue first so that its index matches the picture's byte order.
    auto byte = [](float c) { return int(c * 255.0f + 0.5f); };
    const int want[3] = {byte(clear.b), byte(clear.g), byte(clear.r)};
    std::vector<std::string> off;
    const int w = int(img.width), h = int(img.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Skips the inside. With a ring of 2 on a picture 120 wide, columns 0, 1, 118 and 119
            // are checked on every row, and the top and bottom two rows in full.
            if (x >= ring && x < w - ring && y >= ring && y < h - ring) continue;
            const std::uint8_t* p = &img.data[(std::size_t(y) * img.width + std::size_t(x)) * 4];
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int(p[c]) - want[c]) <= 2;
            // Entries read "x,y=r,g,b", so the bytes are turned round: 10, 20, 30 at column 0, row
            // 5 gives "0,5=30,20,10". Alpha is not compared.
            if (!same)
                off.push_back(std::to_string(x) + "," + std::to_string(y) + "=" +
                              std::to_string(p[2]) + "," + std::to_string(p[1]) + "," +
                              std::to_string(p[0]));
        }
    return off;
}

// A render-target picture as a PNG beside the window shots.
void save_picture(const engine::Image& img, const std::string& name) {
    // Works on a copy, because the caller still passes the original to off_ring, which expects
    // blue first.
    engine::Screenshot shot{img.width, img.height, img.data};
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        std::swap(shot.rgba[i], shot.rgba[i + 2]);
    EXPECT_TRUE(engine::write_png((artifact_dir() / (name + ".png")).string(), shot));
}

// Each preview shows its whole model on the stage's clear colour: nothing of the distant island
// at the horizon, no limb or weapon cut off at any edge, over several moments of the idle clip.
TEST_F(HudShots, CataloguePreviewsShowWholeModelsOnTheirClearColour) {
    testing::insert_mob_assets(w());
    w().resource_mut<engine::NextState<AppState>>().set(AppState::Game);
    window->step();
    w().resource_mut<HudFlags>().admin_open = true;
    // Looks the resources up anew on each call, so it sees models that arrived during the last
    // step.
    auto loaded = [&] {
        const auto& scenes = w().resource<engine::Assets<engine::Scene>>();
        const auto& a = w().resource<world::assets::WorldAssets>();
        return scenes.get(a.skeleton_scene) && scenes.get(a.goblin_scene) &&
               scenes.get(a.orc_scene) && scenes.get(a.ghoul_scene);
    };
    for (int i = 0; i < 600 && !loaded(); ++i)
        window->step();
    ASSERT_TRUE(loaded());
    const engine::Color clear = engine::Color::srgb(0.15f, 0.15f, 0.18f);
    const auto& stage = w().resource<admin::AdminStage>();
    for (int moment = 0; moment < 3; ++moment) {
        // The pictures are read 10, 35 and 60 frames after loading, about one second of animation
        // in all.
        window->step(moment == 0 ? 10 : 25);
        for (const auto& mob : admin::mob_table) {
            const auto img = engine::gpu_images(w())->read_back(stage.thumbs.at(mob.kind));
            ASSERT_TRUE(img);
            // Saved at the first moment only, as later ones would overwrite the same file name.
            if (moment == 0) save_picture(*img, "catalogue_thumb_" + std::string(mob.name));
            const auto off = off_ring(*img, clear, 2);
            // Indexing the first entry is fine here because the message is built only when the
            // check fails, that is, when the list has entries.
            EXPECT_TRUE(off.empty()) << mob.name << " thumbnail, " << off.size()
                                     << " edge pixels off the clear colour, first " << off[0];
        }
    }
    for (const auto& mob : admin::mob_table) {
        w().resource_mut<admin::AdminState>().selected = mob.kind;
        // The detail picture is shared by all mobs, so frames must pass after each selection
        // before it is read back.
        window->step(10);
        const auto img = engine::gpu_images(w())->read_back(*stage.detail_image);
        ASSERT_TRUE(img);
        save_picture(*img, "catalogue_detail_" + std::string(mob.name));
        const auto off = off_ring(*img, clear, 2);
        EXPECT_TRUE(off.empty()) << mob.name << " detail view, " << off.size()
                                 << " edge pixels off the clear colour, first " << off[0];
    }
}

} // namespace
} // namespace client::ui::hud
