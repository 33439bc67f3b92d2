/*
 * Runs the assembled game headless and checks how start-up ties it together: options reach the
 * world and the window, server messages travel from the net inbox to the chat log and the effect
 * events, and state changes clean up behind them. Each test builds its own Game from options text.
 * Requests and messages are placed in world resources first and take effect when the app is
 * stepped, so results are read only after a step.
 */
#include "main/startup.hpp"

#include "effects/fx_event.hpp"
#include "engine/app/state.hpp"
#include "engine/core/transform.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/window_plugin.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/player_data.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "support/temp_dir.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/ui_hovered.hpp"
#include "ui/widgets/components.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace client {
namespace {

namespace fs = std::filesystem;
using shared::proto::ServerMessage;
using state::AppState;

// The game assembled headless, with an options file of its own.
struct Game {
    testing::TempDir dir;
    engine::App app;
    // Declared after app, so it is destroyed before the app it was built from.
    std::unique_ptr<engine::HeadlessApp> headless;

    explicit Game(const std::string& options_text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // build_app gets the path.
        std::ofstream(dir.path() / "options.json") << options_text;
        build_app(app, {.options_file = dir.path() / "options.json",
                        .asset_root = BRIMLOW_TEST_ASSET_DIR,
                        .headless = true});
        headless = std::make_unique<engine::HeadlessApp>(app, 1920, 1080);
        headless->step(); // start-up and the initial state's entry
    }
    engine::World& world() { return app.world(); }
    AppState state() { return world().resource<engine::State<AppState>>().current; }
    void go(AppState s) {
        // set only queues the change and the step applies it. The ASSERT below returns from go
        // alone, so after a failed switch the calling test still runs on.
        world().resource_mut<engine::NextState<AppState>>().set(s);
        headless->step();
        ASSERT_EQ(state(), s);
    }
};

// A frame limit so high that the limiter never holds a test up.
constexpr const char* fast_options =
    R"({"fullscreen": false, "vsync": true, "frame_limit": 4000000000})";

TEST(Startup, AssemblesTheCoreFromTheOptionsFile) {
    Game g(R"({"fullscreen": true, "vsync": false, "frame_limit": 4000000000,)"
           R"( "remember_name": true, "saved_name": "ann"})");
    engine::World& w = g.world();
    EXPECT_EQ(g.app.check_schedules(), std::nullopt);
    EXPECT_EQ(g.state(), AppState::Intro);
    const auto& options = w.resource<state::Options>();
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.saved_name, "ann");
    EXPECT_TRUE(w.has_resource<net::NetClient>());
    EXPECT_TRUE(w.has_resource<state::Session>());
    EXPECT_EQ(w.resource<state::SettingsReturn>().state, AppState::Intro);
    EXPECT_TRUE(w.has_resource<state::WorldState>());
    EXPECT_TRUE(w.has_resource<state::PlayerData>());
    EXPECT_TRUE(w.has_resource<state::CurrentTarget>());
    EXPECT_TRUE(w.has_resource<ui::widgets::TextFocus>());
    EXPECT_TRUE(w.has_resource<ui::hud::ChatLog>());
    EXPECT_FALSE(w.resource<ui::hud::UiHovered>().value);
    EXPECT_TRUE(w.has_resource<engine::Messages<effects::FxEvent>>());

    const auto window = engine::primary_window(w);
    // The optional is dereferenced on the next line, so the test has to stop here if there is no
    // primary window.
    ASSERT_TRUE(window.has_value());
    const engine::Window& win = *w.get<engine::Window>(*window);
    EXPECT_EQ(win.title, "BrimlowGame (build 33)");
    EXPECT_EQ(win.mode, engine::WindowMode::BorderlessFullscreen);
    EXPECT_EQ(win.present_mode, engine::PresentMode::AutoNoVsync);
}

TEST(Startup, ABadOptionsFileGivesTheDefaults) {
    // Text that is not JSON must not stop start-up: the game is still built, and its options equal
    // a default-constructed value.
    Game g("{not json");
    EXPECT_EQ(g.world().resource<state::Options>(), state::Options{});
}

TEST(Startup, ServerMessagesAreAppliedInTheFrameTheyArriveInEveryState) {
    Game g(fast_options);
    for (AppState s : {AppState::Intro, AppState::Characters, AppState::Game}) {
        g.go(s);
        auto& net = g.world().resource_mut<net::NetClient>();
        // The state's name serves as the chat text, so each pass expects a different last entry
        // and cannot be satisfied by the one before.
        net.inbox.push_back({ServerMessage::Chat{"bob", name_of(s).data(), 0}});
        net.inbox.push_back({ServerMessage::Xp{25, {3.0f, 4.0f}}});
        g.headless->step();
        const auto& chat = g.world().resource<ui::hud::ChatLog>().entries;
        ASSERT_FALSE(chat.empty());
        EXPECT_EQ(chat.back().text, name_of(s));
        EXPECT_TRUE(g.world().resource<net::NetClient>().inbox.empty());
    }
    // Every pass sends the same Xp, 25 at (3, 4), so the last event looks alike whichever pass it
    // came from.
    std::uint64_t cursor = 0;
    const auto fx = g.world().resource<engine::Messages<effects::FxEvent>>().read_from(cursor);
    ASSERT_FALSE(fx.empty());
    EXPECT_EQ(fx.back(), (effects::FxEvent{effects::FxEvent::Xp{{3.0f, 4.0f}, 25}}));
}

TEST(Startup, ALostConnectionInTheGameReturnsToTheJoinScreen) {
    Game g(fast_options);
    g.go(AppState::Game);
    // Focus is set beforehand so that finding it empty at the end shows the disconnect cleared it;
    // the test never uses the entity itself.
    g.world().resource_mut<ui::widgets::TextFocus>().entity = engine::Entity{7, 1};
    g.world().resource_mut<net::NetClient>().error = "Connection lost";
    // The change of state is requested inside a step, and a request is sure to be in force only
    // after the step that follows it, hence two.
    g.headless->step(2);
    EXPECT_EQ(g.state(), AppState::JoinServer);
    EXPECT_EQ(g.world().resource<state::Session>().notice, "Disconnected: Connection lost");
    EXPECT_FALSE(g.world().resource<ui::widgets::TextFocus>().entity.has_value());
}

TEST(Startup, LeavingTheGameClearsGameEntitiesOnly) {
    Game g(fast_options);
    g.go(AppState::Game);
    engine::World& w = g.world();
    const engine::Entity parent = w.spawn(world::GameEntity{});
    // Carries no GameEntity, so its survival shows that the clean-up goes by that component and
    // does not empty the world.
    const engine::Entity keep = w.spawn(engine::Transform{});
    g.go(AppState::Settings);
    // The count also covers entities the game itself spawned with GameEntity on entering, not just
    // the one made here.
    EXPECT_EQ(w.query<engine::Entity>(engine::With<world::GameEntity>{}).count(), 0u);
    EXPECT_EQ(w.get<world::GameEntity>(parent), nullptr);
    EXPECT_NE(w.get<engine::Transform>(keep), nullptr);
}

} // namespace
} // namespace client
