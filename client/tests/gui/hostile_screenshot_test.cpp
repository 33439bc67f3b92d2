// What a player sees when a hostile server sends 1 MB names on the own character, a mob and a
// vendor, and a 1 MB chat line: the game on a real window (Xvfb in tests), fed over loopback
// through the real connection, saved under build/artifacts/hostile_names.png. Every text is
// shown cut to its first characters, so none covers the screen.

#include "support/temp_dir.hpp"

#include "devserver/hostile_cases.hpp"
#include "devserver/scripted_server.hpp"
#include "engine/app/state.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/plates.hpp"
#include "world/input.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace client::ui::hud {
namespace {

using namespace std::chrono_literals;

TEST(HostileShots, HugeNamesAndChatLineStayTheirShownLength) {
    client::testing::TempDir dir;
    engine::App app;
    auto opened = client::testing::open_game_window(app, dir.path());
    if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
    engine::WindowedApp& window = *opened.app;
    engine::World& w = app.world();
    w.init_resource<world::input::KeyboardCaptured>();

    auto server = devserver::ScriptedServer::start();
    ASSERT_TRUE(server);
    w.resource_mut<net::NetClient>().connect(server->address());
    auto conn = server->accept(5s);
    ASSERT_TRUE(conn);
    auto& session = w.resource_mut<state::Session>();
    session.account = std::string(devserver::hostile_account);
    session.character = std::string(devserver::hostile_character);
    w.resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
    window.step();

    const devserver::HostileCase* names = nullptr;
    for (const auto& c : devserver::hostile_cases())
        if (c.name == "names_1mb_everywhere") names = &c;
    ASSERT_TRUE(names);
    // A burst bigger than the socket buffers: sent from a thread while the client reads.
    const shared::proto::Bytes burst = names->burst();
    std::thread sender([&] {
        conn->send_raw(devserver::legit_world_frame());
        conn->send_raw(burst);
    });
    w.insert_resource(state::CurrentTarget{"7", shared::proto::TargetType::Mob});
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (w.resource<ChatLog>().entries.size() < 1 ||
           w.resource<ChatLog>().entries.back().sender != "mallory") {
        if (std::chrono::steady_clock::now() > until) break;
        window.step();
        std::this_thread::sleep_for(2ms);
    }
    sender.join();
    ASSERT_EQ(w.resource<ChatLog>().entries.back().sender, "mallory") << "the burst arrived";
    window.step(30);

    const engine::Screenshot shot = window.capture();
    EXPECT_TRUE(
        engine::write_png((client::testing::artifact_dir() / "hostile_names.png").string(), shot));
    const auto rect_of = [&](auto marker) {
        using M = decltype(marker);
        for (auto [r] : w.query<const engine::ui::ComputedNode>(engine::With<M>{}))
            return r.rect;
        return engine::ui::Rect{};
    };
    const engine::ui::Rect chat = rect_of(chat::ChatLogText{});
    EXPECT_GT(chat.h, 0.0f);
    EXPECT_LT(chat.h, 1080.0f / 6.0f) << "the chat block stays a few lines tall";
    EXPECT_LE(rect_of(plates::PlayerPlateText{}).w, 1920.0f);
    for (auto [label, r] : w.query<const plates::WorldLabel, const engine::ui::ComputedNode>()) {
        (void)label;
        EXPECT_LT(r.rect.w, 1920.0f / 2.0f) << "a name label stays within reach of its entity";
    }
    engine::ui::release_ui_gpu(w);
}

} // namespace
} // namespace client::ui::hud
