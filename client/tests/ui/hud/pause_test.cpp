#include "ui/hud/pause.hpp"

#include "engine/render/camera.hpp"
#include "engine/ui/components.hpp"
#include "state/app_state.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud::pause {
namespace {

using shared::proto::ClientMessage;
using state::AppState;

struct PauseGame : testing::GameFixture {
    // Sets the pause flag and runs the frame that shows the overlay.
    void pause() {
        h.world().resource_mut<HudFlags>().paused = true;
        h.step(2);
    }
    std::size_t overlays() {
        return h.world().query<engine::Entity>(engine::With<PauseRoot>{}).count();
    }
};

TEST(PauseMenu, OverlayFollowsTheFlagWithFiveButtonsInOrder) {
    PauseGame g;
    EXPECT_EQ(g.overlays(), 0u);
    g.pause();
    ASSERT_EQ(g.overlays(), 1u);
    auto [root] = *g.h.world().query<engine::Entity>(engine::With<PauseRoot>{}).single();
    std::vector<std::string> labels;
    std::vector<PauseAction> actions;
    for (engine::Entity button : g.h.world().children(root)) {
        actions.push_back(*g.h.world().get<PauseAction>(button));
        labels.push_back(g.h.world().get<engine::ui::Text>(g.h.world().children(button)[0])->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Resume", "Characters", "Settings", "Log Out",
                                                "Quit Game"}));
    EXPECT_EQ(actions, (std::vector<PauseAction>{PauseAction::Resume, PauseAction::Characters,
                                                 PauseAction::Settings, PauseAction::LogOut,
                                                 PauseAction::Quit}));
    ASSERT_TRUE(g.h.click_text("Resume"));
    g.h.step();
    EXPECT_FALSE(g.h.world().resource<HudFlags>().paused);
    EXPECT_EQ(g.overlays(), 0u);
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
}

// Mobs standing in a column that the camera shows from the middle of the window upwards, so
// that one of them is always within picking range of a pause menu button, and one mob off to
// the side, under the bare overlay.
struct PauseOverMobs : PauseGame {
    PauseOverMobs() {
        using world::entities::EntityId;
        for (int i = 0; i <= 12; ++i) {
            const float t = -3.0f + 0.5f * static_cast<float>(i);
            spawn_mob(static_cast<std::uint32_t>(i), 160.0f - t, 244.0f - t);
        }
        spawn_mob(100, 164.0f, 240.0f);
        h.step(2);
    }
    void spawn_mob(std::uint32_t id, float x, float z) {
        using world::entities::EntityId;
        h.world().spawn(EntityId{EntityId::Mob{id}}, world::entities::RenderTarget{{x, 0.5f, z}});
    }
    glm::vec2 centre_of(const char* label) {
        const auto node = h.clickable(label);
        EXPECT_TRUE(node) << label;
        const auto r = h.world().get<engine::ui::ComputedNode>(*node)->rect;
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // Where the game camera shows the picking point of a mob standing at (x, z).
    glm::vec2 screen_of(float x, float z) {
        for (auto [c, g] : h.world().query<const engine::Camera, const engine::GlobalTransform>(
                 engine::With<world::camera::GameCamera>{}))
            return engine::world_to_viewport(c, g, {1920, 1080}, {x, 0.9f, z}).value();
        ADD_FAILURE() << "no game camera";
        return {};
    }
    void click_at(glm::vec2 p) {
        h.headless().input().move_cursor(p);
        h.headless().input().press_mouse(engine::MouseButton::Left);
        h.step();
        h.headless().input().release_mouse(engine::MouseButton::Left);
        h.step();
    }
    // The SetTarget requests among everything the server received within a short wait.
    int set_targets() {
        int n = 0;
        while (auto m = received(std::chrono::milliseconds(150)))
            n += std::holds_alternative<ClientMessage::SetTarget>(m->value);
        return n;
    }
};

// A click on the overlay or its buttons is not a click on the world behind it.
TEST(PauseMenu, ClicksOnTheOverlayDoNotReachTheWorld) {
    for (const char* place : {"Resume", "Characters", "Settings", "overlay"}) {
        PauseOverMobs g;
        g.pause();
        const bool bare = std::string_view(place) == "overlay";
        const glm::vec2 at = bare ? g.screen_of(164.0f, 240.0f) : g.centre_of(place);
        // Without the overlay the same point picks a mob.
        g.h.world().resource_mut<HudFlags>().paused = false;
        g.h.step(2);
        g.click_at(at);
        ASSERT_EQ(g.set_targets(), 1) << place << ": a mob stands under this point";

        g.pause();
        g.click_at(at);
        EXPECT_EQ(g.set_targets(), 0) << place;
        EXPECT_EQ(g.h.world().resource<HudFlags>().paused, bare) << place;
    }
}

TEST(PauseMenu, CharactersLeavesTheWorld) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Characters"));
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::LeaveWorld{}});
    EXPECT_EQ(g.h.state(), AppState::Characters);
    EXPECT_EQ(g.overlays(), 0u);
}

TEST(PauseMenu, SettingsReturnsToTheGame) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Settings"));
    EXPECT_EQ(g.h.state(), AppState::Settings);
    EXPECT_EQ(g.h.world().resource<state::SettingsReturn>().state, AppState::Game);
    EXPECT_FALSE(g.h.world().resource<HudFlags>().paused);
    ASSERT_TRUE(g.h.click_text("Back"));
    g.h.step();
    EXPECT_EQ(g.h.state(), AppState::Game);
    EXPECT_EQ(g.overlays(), 0u);
}

// The Move requests among everything the server received within a short wait, in order.
std::vector<shared::proto::Vec2> moves(testing::GameFixture& g) {
    std::vector<shared::proto::Vec2> out;
    while (auto m = g.received(std::chrono::milliseconds(150)))
        if (const auto* move = std::get_if<ClientMessage::Move>(&m->value))
            out.push_back(move->direction);
    return out;
}

// The server always ends up with the direction the player is holding, whatever happened to the
// keys while the settings screen was open.
TEST(PauseMenu, TheServerGetsTheHeldDirectionAfterTheSettings) {
    using engine::KeyCode;
    using shared::proto::Vec2;
    using world::input::ground_direction;
    const Vec2 w = ground_direction(0, -1), d = ground_direction(1, 0), none{};
    struct Case {
        const char* name;
        std::vector<KeyCode> release_in_settings, press_in_settings;
        std::vector<Vec2> after_return;
    };
    // The character stops on "Settings" and walks again on return if a key is held.
    const Case cases[] = {
        {"released", {KeyCode::W}, {}, {none}},
        {"still held", {}, {}, {none, w}},
        {"turned", {KeyCode::W}, {KeyCode::D}, {none, d}},
    };
    for (const Case& c : cases) {
        PauseGame g;
        auto& input = g.h.headless().input();
        input.press_key(KeyCode::W);
        g.h.step();
        EXPECT_EQ(moves(g), std::vector<Vec2>{w}) << c.name;
        g.pause();
        ASSERT_TRUE(g.h.click_text("Settings"));
        ASSERT_EQ(g.h.state(), AppState::Settings);
        for (KeyCode k : c.release_in_settings)
            input.release_key(k);
        for (KeyCode k : c.press_in_settings)
            input.press_key(k);
        g.h.step();
        ASSERT_TRUE(g.h.click_text("Back"));
        g.h.step(2);
        ASSERT_EQ(g.h.state(), AppState::Game);
        EXPECT_EQ(moves(g), c.after_return) << c.name;
    }
}

// A character leaving the world stands when it comes back: holding W on re-entry walks.
TEST(PauseMenu, ACharacterReenteringTheWorldWalksWithTheHeldKey) {
    using engine::KeyCode;
    PauseGame g;
    auto& input = g.h.headless().input();
    input.press_key(KeyCode::W);
    g.h.step();
    ASSERT_EQ(moves(g).size(), 1u);
    g.pause();
    ASSERT_TRUE(g.h.click_text("Characters"));
    ASSERT_EQ(g.h.state(), AppState::Characters);
    g.enter_game();
    g.h.step();
    EXPECT_EQ(moves(g), std::vector<shared::proto::Vec2>{world::input::ground_direction(0, -1)});
}

TEST(PauseMenu, LogOutDisconnectsToTheTitle) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Log Out"));
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Logout{}});
    EXPECT_TRUE(g.conn->wait_closed(std::chrono::seconds(2)));
    g.h.step();
    EXPECT_EQ(g.h.state(), AppState::Intro);
}

TEST(PauseMenu, QuitSendsLogoutOnceAndExits) {
    PauseGame g;
    g.pause();
    ASSERT_TRUE(g.h.click_text("Quit Game"));
    EXPECT_TRUE(g.h.app().exit_requested().has_value());
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Logout{}});
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
}

} // namespace
} // namespace client::ui::hud::pause
