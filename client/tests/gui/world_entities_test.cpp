// The real app on a window, logged in against the development server over loopback: the own
// character, the wandering mobs and the vendor come from the server's snapshots and are drawn
// near the camera. Saved as build/artifacts/world_entities*.png.

#include "support/temp_dir.hpp"

#include "devserver/game_server.hpp"
#include "devserver/living_world.hpp"
#include "effects/mod.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/windowed_app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/startup.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "world/assets.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include "gui/support/game_window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace client::world {
namespace {

using client::testing::artifact_dir;

using shared::proto::ClientMessage;
using state::AppState;

class WorldEntities : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = devserver::GameServer::start(0);
        ASSERT_TRUE(started.has_value()) << started.error();
        server = std::move(*started);
        auto opened = client::testing::open_game_window(app, dir.path());
        if (!opened.app) GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.app);
        window->step(2);
    }
    void TearDown() override {
        if (window) engine::ui::release_ui_gpu(app.world());
        if (server) server->stop();
    }

    engine::World& world() { return app.world(); }
    // Steps frames until `done`, for up to two minutes: software GL on a loaded machine may take
    // a second per frame, and the server's world runs on the wall clock.
    bool step_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            window->step();
        return done();
    }
    AppState state() { return world().resource<engine::State<AppState>>().current; }
    void send(ClientMessage m) { world().resource_mut<net::NetClient>().send(m); }
    // Logs in as Ann, creates Bo and enters the world.
    void enter_world() {
        world().resource_mut<net::NetClient>().connect(server->address());
        ASSERT_TRUE(step_until([&] { return world().resource<net::NetClient>().connected; }));
        world().resource_mut<engine::NextState<AppState>>().set(AppState::Login);
        window->step();
        auto& session = world().resource_mut<state::Session>();
        session.account = "Ann";
        session.character = "Bo";
        send({ClientMessage::CreateAccount{"Ann"}});
        ASSERT_TRUE(step_until([&] { return state() == AppState::Characters; }));
        send({ClientMessage::CreateCharacter{"Bo", "Warrior"}});
        send({ClientMessage::SelectCharacter{"Bo"}});
        ASSERT_TRUE(step_until([&] {
            return state() == AppState::Game && world().resource<state::WorldState>().loaded;
        }));
    }
    // Every world entity has its model instantiated.
    bool models_shown() {
        std::size_t n = 0;
        for (auto [e] : world().query<engine::Entity>(engine::With<entities::EntityId>{})) {
            if (!world().has<engine::SceneInstance>(e)) return false;
            ++n;
        }
        return n == 14;
    }
    void shoot(const std::string& name) {
        const engine::Screenshot shot = window->capture();
        ASSERT_GT(shot.width, 0u);
        EXPECT_TRUE(engine::write_png((artifact_dir() / (name + ".png")).string(), shot));
        last = shot;
    }

    testing::TempDir dir;
    std::unique_ptr<devserver::GameServer> server;
    engine::App app;
    std::unique_ptr<engine::WindowedApp> window;
    engine::Screenshot last;
};

TEST_F(WorldEntities, PlayerMobsAndVendorFollowTheServer) {
    ASSERT_TRUE(world().has_resource<assets::WorldAssets>());
    enter_world();
    EXPECT_EQ(world().query<const engine::DirectionalLight>().count(), 1u);

    ASSERT_TRUE(step_until([&] { return models_shown(); }));
    EXPECT_EQ(world().query<engine::Entity>(engine::With<entities::LocalPlayer>{}).count(), 1u);
    window->step(30);
    shoot("world_entities");

    // The camera follows the own character, which the server moves.
    auto me = [&] {
        for (auto [t] :
             world().query<const engine::Transform>(engine::With<entities::LocalPlayer>{}))
            return t.translation;
        return glm::vec3(0.0f);
    };
    const glm::vec3 before = me();
    engine::KeyCode w = engine::KeyCode::W;
    world().resource_mut<engine::ButtonInput<engine::KeyCode>>().press(w);
    ASSERT_TRUE(step_until([&] { return glm::length(me() - before) > 1.0f; }));
    world().resource_mut<engine::ButtonInput<engine::KeyCode>>().release(w);
    window->step(20); // the key's release sends its stop; then the character settles
    for (auto [t] : world().query<const engine::Transform>(engine::With<camera::GameCamera>{}))
        EXPECT_NEAR(glm::length(t.translation - me() - camera::follow_offset), 0.0f, 0.05f);

    // Target the nearest mob and walk to it: the fight shows arcs and numbers.
    std::uint32_t nearest = 0;
    float best = 1e9f;
    const auto& snap = world().resource<state::WorldState>().snapshot;
    const auto mypos = me();
    for (const auto& [id, mob] : snap.mobs) {
        const float d = glm::length(glm::vec2(mob.position.x - mypos.x, mob.position.y - mypos.z));
        if (d < best) {
            best = d;
            nearest = id;
        }
    }
    send({ClientMessage::SetTarget{shared::proto::TargetType::Mob, std::to_string(nearest)}});
    const auto target = snap.mobs.at(nearest).position;
    // Steer towards the mob wherever it wanders, by the server's own positions. The speed falls
    // with the distance, so that slow frames (a loaded machine) cannot carry the character past
    // the mob again and again.
    glm::vec2 sent(0.0f);
    ASSERT_TRUE(step_until([&] {
        const auto& s = world().resource<state::WorldState>().snapshot;
        const auto found = s.mobs.find(nearest);
        if (found == s.mobs.end()) return false;
        std::optional<shared::proto::Vec2> own;
        for (const auto& [key, c] : s.characters)
            if (c.name == "Bo") own = c.position;
        if (!own) return false;
        const auto m = found->second.position;
        const glm::vec2 to(m.x - own->x, m.y - own->y);
        const float d = glm::length(to);
        if (d < 1.5f) return true;
        const glm::vec2 v = to * (std::min(1.0f, 0.15f * d) / d);
        if (glm::length(v - sent) > 0.1f) {
            sent = v;
            send({ClientMessage::Move{{v.x, v.y}}});
        }
        return false;
    })) << "mob "
        << nearest << " at " << target.x << "," << target.y << " from " << mypos.x << "," << mypos.z
        << "; now at " << me().x << "," << me().z;
    send({ClientMessage::Move{{0.0f, 0.0f}}});
    ASSERT_TRUE(step_until([&] {
        return !world().query<const effects::FloatingNumber>().empty() &&
               !world().query<const effects::SwordSwing>().empty();
    }));
    shoot("world_entities_fight");
    // The arc is drawn: its middle, 1.15 units out along its centre line, is tinted yellow.
    int tinted = 0;
    for (auto [t] : world().query<const engine::Transform>(engine::With<effects::SwordSwing>{})) {
        const glm::vec3 mid = t.translation + t.rotation * glm::vec3(1.15f, 0.0f, 0.0f);
        for (auto [c, g] : world().query<const engine::Camera, const engine::GlobalTransform>(
                 engine::With<camera::GameCamera>{})) {
            const auto p = engine::world_to_viewport(c, g, {1920.0f, 1080.0f}, mid);
            ASSERT_TRUE(p);
            const auto px = last.pixel(std::uint32_t(p->x), std::uint32_t(p->y));
            tinted += px.r > px.b + 15 && px.g > px.b + 15;
        }
    }
    EXPECT_GT(tinted, 0);
}

} // namespace
} // namespace client::world
