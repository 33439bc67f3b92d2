#pragma once
// The whole client, headless, connected to a scripted loopback server and in the game state,
// for HUD tests that need real typing, clicks and the wire.

#include "devserver/scripted_server.hpp"
#include "engine/app/state.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "support/client_harness.hpp"
#include "support/temp_dir.hpp"
#include "world/input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace client::ui::hud::testing {

struct GameFixture {
    client::testing::TempDir dir;
    client::testing::ClientHarness h{dir.path()};
    std::optional<devserver::ScriptedServer> server = devserver::ScriptedServer::start();
    std::optional<devserver::FrameConn> conn;

    explicit GameFixture(bool connect = true) {
        h.world().init_resource<world::input::KeyboardCaptured>();
        if (connect) {
            h.world().resource_mut<net::NetClient>().connect(server->address());
            conn = server->accept();
            EXPECT_TRUE(conn.has_value());
            EXPECT_TRUE(
                h.wait_until([&] { return h.world().resource<net::NetClient>().connected; }));
        }
        enter_game();
    }
    // Requests the game state and runs the frame that enters it.
    void enter_game() {
        h.world().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
        h.step();
        EXPECT_EQ(h.state(), state::AppState::Game);
    }
    // The next message the client wrote, if one arrives within `wait`.
    std::optional<shared::proto::ClientMessage>
    received(std::chrono::milliseconds wait = std::chrono::milliseconds(500)) {
        return conn->recv(wait);
    }
};

} // namespace client::ui::hud::testing
