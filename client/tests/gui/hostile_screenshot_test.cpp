// What a hostile server costs the game on a real window (Xvfb in tests), fed over loopback
// through the real connection:
// - 1 MB names on the own character, a mob and a vendor, and a 1 MB chat line: every text is
//   shown cut to its first characters, so none covers the screen (saved under
//   build/artifacts/hostile_names.png);
// - a snapshot of 100,000 mobs: the world entities it makes are drawn within a memory bound,
//   counted by the allocator (the software GL driver's per-frame draw data included).

#include "support/temp_dir.hpp"

#include "devserver/heap_probe.hpp"
#include "devserver/hostile_cases.hpp"
#include "devserver/scripted_server.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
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
#include "world/entities.hpp"
#include "world/entity_cap.hpp"
#include "world/input.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace client::ui::hud {
namespace {

using namespace std::chrono_literals;

const devserver::HostileCase& hostile_case(std::string_view name) {
    const auto& cases = devserver::hostile_cases();
    return *std::find_if(cases.begin(), cases.end(),
                         [&](const devserver::HostileCase& c) { return c.name == name; });
}

// The game on a real window, connected to a scripted server, in the game state as the hostile
// run's hero.
class HostileShots : public ::testing::Test {
protected:
    void SetUp() override {
        opened_ = client::testing::open_game_window(app_, dir_.path());
        if (!opened_.app) GTEST_SKIP() << "no display: " << opened_.error;
        engine::World& w = app_.world();
        w.init_resource<world::input::KeyboardCaptured>();
        server_ = devserver::ScriptedServer::start();
        ASSERT_TRUE(server_);
        w.resource_mut<net::NetClient>().connect(server_->address());
        conn_ = server_->accept(5s);
        ASSERT_TRUE(conn_);
        auto& session = w.resource_mut<state::Session>();
        session.account = std::string(devserver::hostile_account);
        session.character = std::string(devserver::hostile_character);
        w.resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
        window().step();
    }
    void TearDown() override {
        if (opened_.app) engine::ui::release_ui_gpu(app_.world());
    }

    engine::WindowedApp& window() { return *opened_.app; }
    engine::World& world() { return app_.world(); }

    client::testing::TempDir dir_;
    engine::App app_;
    engine::WindowedApp::Opened opened_;
    std::optional<devserver::ScriptedServer> server_;
    std::optional<devserver::FrameConn> conn_;
};

TEST_F(HostileShots, HugeNamesAndChatLineStayTheirShownLength) {
    engine::WindowedApp& window = this->window();
    engine::World& w = world();
    // A burst bigger than the socket buffers: sent from a thread while the client reads.
    const shared::proto::Bytes burst = hostile_case("names_1mb_everywhere").burst();
    std::thread sender([&] {
        conn_->send_raw(devserver::legit_world_frame());
        conn_->send_raw(burst);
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
}

// Every world entity is a skinned model drawn twice a frame (sun shadow and colour); on a
// software rasteriser each costs about 0.3 MB of driver memory for the frame's draw data, so
// the capped crowd adds about 270 MiB (without the cap the snapshot took gigabytes). A small
// world's frames come first, so the growth is what the hostile snapshot adds.
TEST_F(HostileShots, HundredThousandMobsAreDrawnWithinTheirMemoryBound) {
    engine::World& w = world();
    conn_->send_raw(devserver::legit_world_frame());
    const auto until = std::chrono::steady_clock::now() + 30s;
    const auto loaded = [&] {
        const auto* assets = w.try_resource<engine::AssetServer>();
        return w.resource<state::WorldState>().loaded && assets && assets->pending() == 0;
    };
    while (!loaded() && std::chrono::steady_clock::now() < until)
        window().step();
    ASSERT_TRUE(loaded());
    window().step(10);

    const auto base = devserver::heap_in_use();
    if (!base) GTEST_SKIP() << "no allocator statistics here";
    std::size_t peak = *base;
    const auto frame = [&] {
        window().step();
        peak = std::max(peak, devserver::heap_in_use().value_or(0));
    };
    const auto entities = [&] {
        std::size_t n = 0;
        for (auto [id] : w.query<const world::entities::EntityId>()) {
            (void)id;
            ++n;
        }
        return n;
    };
    const shared::proto::Bytes burst = hostile_case("mobs_100k").burst();
    std::thread sender([&] { conn_->send_raw(burst); });
    while (entities() < world::entity_cap::max_world_entities &&
           std::chrono::steady_clock::now() < until + 30s)
        frame();
    sender.join();
    for (int i = 0; i < 10; ++i)
        frame();

    EXPECT_EQ(entities(), world::entity_cap::max_world_entities);
    constexpr std::size_t MiB = 1024 * 1024;
    EXPECT_LE(peak - *base, 320 * MiB) << "heap growth " << (peak - *base) / MiB << " MiB";
}

} // namespace
} // namespace client::ui::hud
