#pragma once
// A small app in the game state with the HUD plugin and the core resources it reads, driven by
// hand: pointer states are set directly on nodes, keys pressed through the input resources,
// and requests read back from a scripted loopback server.

#include "devserver/scripted_server.hpp"
#include "engine/app/app.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/ui/interaction.hpp"
#include "net/net_client.hpp"
#include "net/socket.hpp"
#include "proto/message.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/player_data.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/mod.hpp"
#include "ui/widgets/components.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace client::ui::hud::testing {

class HudFixture : public ::testing::Test {
protected:
    HudFixture() {
        app.init_state(state::AppState::Game);
        app.init_resource<net::NetClient>();
        app.init_resource<state::Session>();
        app.init_resource<state::WorldState>();
        app.init_resource<state::PlayerData>();
        app.init_resource<state::CurrentTarget>();
        app.init_resource<widgets::TextFocus>();
        app.init_resource<world::input::KeyboardCaptured>();
        app.init_resource<world::input::PickResult>();
        app.init_resource<engine::ButtonInput<engine::KeyCode>>();
        app.init_resource<engine::ButtonInput<engine::MouseButton>>();
        // The world's teardown alone: the rest of its plugin needs the renderer's stores.
        app.init_resource<world::camera::CameraZoom>();
        app.init_resource<world::input::MoveInput>();
        app.add_systems(engine::OnExit(state::AppState::Game), world::teardown_game);
        app.add_plugin(HudPlugin{});
        auto& session = w().resource_mut<state::Session>();
        session.account = "ann";
        session.character = "Ann";
        app.update();
    }

    engine::World& w() { return app.world(); }

    // Connects NetClient to a scripted loopback server.
    void connect() {
        server = devserver::ScriptedServer::start();
        ASSERT_TRUE(server);
        auto addrs = net::resolve(server->address());
        ASSERT_TRUE(addrs.has_value());
        auto stream = net::connect_with_timeout(addrs.value().front(), std::chrono::seconds(2));
        ASSERT_TRUE(stream.has_value());
        w().resource_mut<net::NetClient>().stream = std::move(stream.value());
        conn = server->accept();
        ASSERT_TRUE(conn);
    }

    // Every request that has arrived at the server.
    std::vector<shared::proto::ClientMessage> sent() {
        std::vector<shared::proto::ClientMessage> out;
        while (auto m = conn->recv(std::chrono::milliseconds(100)))
            out.push_back(*m);
        return out;
    }

    // Presses `key` for one frame (with `held` down throughout).
    void tap(engine::KeyCode key, std::optional<engine::KeyCode> held = std::nullopt) {
        auto& keys = w().resource_mut<engine::ButtonInput<engine::KeyCode>>();
        if (held) keys.press(*held);
        keys.press(key);
        app.update();
        keys.clear();
        keys.release(key);
        if (held) keys.release(*held);
        keys.clear();
    }

    // Sets the pointer state of `node` and runs one frame.
    void point(engine::Entity node, engine::ui::Interaction state) {
        *w().get_mut<engine::ui::Interaction>(node) = state;
        app.update();
    }

    // A press then a release on `node` (two frames).
    void click(engine::Entity node) {
        point(node, engine::ui::Interaction::Pressed);
        point(node, engine::ui::Interaction::Hovered);
    }

    // The own character standing at (x, z).
    engine::Entity spawn_own(float x, float z) {
        return w().spawn(world::entities::EntityId{world::entities::EntityId::Player{"ann:ann"}},
                         world::entities::RenderTarget{{x, 0.0f, z}});
    }

    // The first entity carrying C.
    template <class C>
    std::optional<engine::Entity> find() {
        for (auto [e] : w().query<engine::Entity>(engine::With<C>{}))
            return e;
        return std::nullopt;
    }

    template <class C>
    std::size_t count() {
        return w().query<engine::Entity>(engine::With<C>{}).count();
    }

    engine::App app;
    std::optional<devserver::ScriptedServer> server;
    std::optional<devserver::FrameConn> conn;
};

} // namespace client::ui::hud::testing
