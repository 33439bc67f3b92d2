// The inventory, player and vendor windows open over the game on a real window (Xvfb in
// tests), saved as build/artifacts/hud_windows.png and checked at a few pixels: each window's
// frame, a slot, and a loaded item icon.

#include "engine/core/transform.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "inventory/inventory.hpp"
#include "main/startup.hpp"
#include "state/app_state.hpp"
#include "state/player_data.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "support/temp_dir.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/windows.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace client::ui::hud {
namespace {

using client::testing::artifact_dir;
using client::testing::describe;
using client::testing::near;

using slots::InvSlot;
using windows::GameWindow;

// Opens three game windows over the world from hand-filled player and vendor data, then checks a
// single capture. Data is put in place before the Game state is requested, and the window flags
// are set once that state has run for two frames. Icons arrive from other threads, so the test
// keeps stepping frames until they are in the image store or time runs out. All pixel positions
// come from the layout behind that one capture, so no frame may run between the capture and the
// checks.
constexpr int colour_tolerance = 4;

// The result is unwrapped at once, so the name and amount must be ones that create accepts.
shared::inventory::ItemStack stack(std::string_view name, std::int32_t amount) {
    return shared::inventory::ItemStack::create(name, amount).value();
}

TEST(HudWindowsScreenshot, InventoryPlayerAndVendorOverTheGame) {
    // Declared in this order so that the window, held in opened, is destroyed before the app, and
    // the app before its folder.
    client::testing::TempDir dir;
    engine::App app;
    auto opened = client::testing::open_game_window(app, dir.path());
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    auto& window = *opened.app;
    engine::World& w = app.world();

    auto& session = w.resource_mut<state::Session>();
    session.account = "ann";
    session.character = "Ann";
    auto& data = w.resource_mut<state::PlayerData>();
    data.inventory = shared::inventory::Inventory::create(15, 5);
    // Slots 0, 1, 2 and 6 are filled. Slot 3 must stay empty, because the last check reads its
    // bare background.
    data.inventory->slots[0] = stack("Bread", 12);
    data.inventory->slots[1] = stack("GoldCoin", 140);
    data.inventory->slots[2] = stack("Sword_Wood_01", 1);
    data.inventory->slots[6] = stack("Legs_Copper_01", 1);
    data.equipment = {{"MainHand", "Sword_Wood_01"}, {"Head", "Helmet_Copper_01"}};
    data.stats = {5, 5, 2, 12, 3, 50};
    // Raised once inventory, equipment and stats are all filled, and before any frame runs.
    data.dirty = true;
    shared::proto::NpcSnapshot npc;
    npc.name = "Quendal";
    // The two numbers are ground coordinates, x and z in the scene. This puts the vendor 2 units
    // from the player spawned below at z 244.
    npc.position = {160.0f, 246.0f};
    npc.stock = {{"Chest_Copper_01", "GoldCoin", 40},
                 {"GoldCoin", "Bread", 1},
                 {"Sword_Wood_01", "GoldCoin", 10},
                 {"Bread", "GoldCoin", 2}};
    auto& world_state = w.resource_mut<state::WorldState>();
    // This key must equal the first value given to HudFlags below.
    world_state.snapshot.npcs["vendor"] = npc;
    world_state.loaded = true;

    w.resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
    window.step(2);
    // The world behind the windows, seen from above the start point.
    engine::Transform eye = engine::Transform::from_xyz(160, 20, 260);
    eye.look_at({160, 0, 244});
    w.spawn(world::camera::GameCamera{}, engine::Camera{}, engine::Camera3d{}, eye);
    w.spawn(world::entities::EntityId{world::entities::EntityId::Player{"ann:ann"}},
            world::entities::RenderTarget{{160.0f, 0.0f, 244.0f}});
    // Replaces all the flags at once, by position, so a change to the order of the fields in
    // HudFlags would shift these values. The three windows counted below depend on it.
    w.resource_mut<HudFlags>() = HudFlags{"vendor", true, true, false, false, false};
    window.step(3);

    // Icons load off the main thread; wait until every image node shows its picture.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A missing image store counts as not loaded, and so does a single node without a handle. With
    // no image nodes at all the answer would be true, so the windows must have been built by the
    // frames stepped above.
    auto all_loaded = [&] {
        const auto* images = w.try_resource<engine::Assets<engine::Image>>();
        for (auto [img] : w.query<const engine::ui::ImageNode>())
            if (!img.image.is_set() || !images || !images->contains(img.image)) return false;
        return true;
    };
    // Each round runs a frame and then gives the loading threads 10 ms. The deadline is on the
    // wall clock, not on the app's fixed time step.
    while (!all_loaded() && std::chrono::steady_clock::now() < deadline) {
        window.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A timeout is recorded without ending the test, so the picture is still saved and shows which
    // icons are absent.
    EXPECT_TRUE(all_loaded());

    const engine::Screenshot shot = window.capture();
    ASSERT_GT(shot.width, 0u);
    EXPECT_TRUE(engine::write_png((artifact_dir() / "hud_windows.png").string(), shot));

    const engine::Color border = engine::Color::srgb(0.35f, 0.38f, 0.42f);
    const engine::Color title_bg = engine::Color::srgb(0.25f, 0.28f, 0.30f);
    std::size_t windows = 0;
    for (auto [win, node] : w.query<const GameWindow, const engine::ui::ComputedNode>()) {
        ++windows;
        const auto r = node.rect;
        const auto px = [&](float dx, float dy) {
            return shot.pixel(static_cast<std::uint32_t>(r.x + dx),
                              static_cast<std::uint32_t>(r.y + dy));
        };
        // The first sample falls in the title bar, the second on the left frame at half height.
        // Border red is 0.35 * 255, rounded to 89, so 85 to 93 passes.
        EXPECT_TRUE(near(px(40, 12), title_bg, colour_tolerance)) << describe(px(40, 12));
        EXPECT_TRUE(near(px(1, r.h / 2), border, colour_tolerance)) << describe(px(1, r.h / 2));
    }
    // Guards against the loop above passing because it found no windows.
    EXPECT_EQ(windows, 3u);
    for (auto [slot, node] : w.query<const InvSlot, const engine::ui::ComputedNode>()) {
        if (slot.index != 3) continue;
        const auto p = shot.pixel(static_cast<std::uint32_t>(node.rect.x + 20),
                                  static_cast<std::uint32_t>(node.rect.y + 20));
        EXPECT_TRUE(near(p, engine::Color::srgb(0.08f, 0.08f, 0.1f), colour_tolerance))
            << describe(p);
    }
    // Must come before the window and the app are destroyed at the end of the scope.
    engine::ui::release_ui_gpu(w);
}

} // namespace
} // namespace client::ui::hud
