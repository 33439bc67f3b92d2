/*
 * Checks three pieces of client input: turning a key vector into a ground direction, sending
 * movement messages, and picking a target with the mouse. The direction test is a plain function
 * call. The other tests build a world with the needed resources and connect its network client to
 * a scripted server, so the messages sent can be read back from the server side. Each test sets
 * input resources by hand, runs one system, then compares the resources and the received messages.
 * State carries over between runs inside a test, so the order of key, flag and click changes
 * matters.
 */
#include "world/input.hpp"

#include "devserver/scripted_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "net/net_client.hpp"
#include "state/current_target.hpp"
#include "ui/hud/ui_hovered.hpp"
#include "world/camera.hpp"
#include "world/world_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace client::world::input {
namespace {

using namespace std::chrono_literals;
using engine::KeyCode;
using entities::EntityId;
using entities::RenderTarget;
using shared::proto::ClientMessage;
using shared::proto::TargetType;
using shared::proto::Vec2;

// The expected values are the key vector turned by 45 degrees and scaled to length 1. For (1, -1)
// the turned single-key results (h, -h) and (-h, -h) add up to (0, -2h), which becomes (0, -1), so
// a diagonal is no faster than one key. A zero vector must stay zero rather than be divided by its
// length.
TEST(GroundDirection, KeysTurnByTheCameraAngle) {
    struct Case {
        float x, z;
        Vec2 expected;
    };
    const float h = 0.70710677f;
    for (const Case c : {Case{0, -1, {-h, -h}}, Case{-1, 0, {-h, h}}, Case{1, -1, {0, -1}},
                         Case{0, 0, {0, 0}}, Case{1, 1, {1, 0}}}) {
        const Vec2 d = ground_direction(c.x, c.z);
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f) << c.x << "," << c.z;
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f) << c.x << "," << c.z;
    }
}

// The server is declared before conn because members are built in that order and destroyed in
// reverse, so the connection goes away before the server that accepted it.
struct InputTest : ::testing::Test, testing::WorldFixture {
    std::optional<devserver::ScriptedServer> server = devserver::ScriptedServer::start();
    std::optional<devserver::FrameConn> conn;

    InputTest() {
        world.init_resource<engine::ButtonInput<KeyCode>>();
        world.init_resource<engine::ButtonInput<engine::MouseButton>>();
        world.init_resource<MoveInput>();
        world.init_resource<KeyboardCaptured>();
        world.init_resource<PickResult>();
        world.init_resource<state::CurrentTarget>();
        world.init_resource<ui::hud::UiHovered>();
        auto& net = world.init_resource<net::NetClient>();
        net.connect(server->address());
        conn = server->accept();
        // Connecting needs repeated polling, so the loop gives it up to 2 s. Running out of time
        // raises no failure here; a test that depends on the link has to check connected itself.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!net.connected && std::chrono::steady_clock::now() < deadline) {
            net::net_poll(net);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Every message the client sent so far.
    std::vector<ClientMessage> sent() {
        std::vector<ClientMessage> out;
        // Reading ends at the first 50 ms without a message. Messages are taken off the
        // connection, so a second call returns just what arrived later.
        while (auto m = conn->recv(50ms))
            out.push_back(*m);
        return out;
    }
    void hold(std::initializer_list<KeyCode> keys) {
        auto& k = world.resource_mut<engine::ButtonInput<KeyCode>>();
        // Clearing first makes the listed keys the full set held, with nothing left from an
        // earlier call.
        k = {};
        for (KeyCode key : keys)
            k.press(key);
    }
};

// Ten runs of the system must yield four messages: W, the cancelled pair, up with right, and the
// stop on capture. A run whose direction equals the last one sent adds nothing.
TEST_F(InputTest, SendsAMoveOnlyWhenTheDirectionChanges) {
    ASSERT_TRUE(world.resource<net::NetClient>().connected);
    hold({KeyCode::W});
    for (int i = 0; i < 5; ++i)
        run(movement_input);
    hold({KeyCode::W, KeyCode::S}); // cancel out
    run(movement_input);
    hold({KeyCode::ArrowUp, KeyCode::D});
    run(movement_input);
    world.resource_mut<KeyboardCaptured>().value = true; // chat bar opens: stop once
    run(movement_input);
    run(movement_input);
    world.resource_mut<KeyboardCaptured>().value = false;
    // Releasing the keys gives a zero direction, which was already sent when the keyboard was
    // captured, so no fifth message follows.
    hold({});
    run(movement_input);

    const float h = 0.70710677f;
    const std::vector<Vec2> expected{{-h, -h}, {0, 0}, {0, -1}, {0, 0}};
    const auto messages = sent();
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto* move = std::get_if<ClientMessage::Move>(&messages[i].value);
        // A message of another kind leaves a null pointer, so the test has to stop here before
        // reading the direction.
        ASSERT_TRUE(move);
        EXPECT_NEAR(move->direction.x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(move->direction.y, expected[i].y, 1e-6f) << i;
    }
    EXPECT_EQ(world.resource<MoveInput>().value, Vec2{});
}

// Adds a primary window of 800 by 600 and the game camera, so that world points can be turned into
// cursor positions and back into picks.
struct PickTest : InputTest {
    engine::Entity window;
    PickTest() {
        engine::Window w;
        w.resolution.physical_width = 800;
        w.resolution.physical_height = 600;
        window = world.spawn(w, engine::PrimaryWindow{});
        run(camera::setup_camera);
    }
    // Where the world point above (x, z) at height 0.9 shows, in logical pixels.
    glm::vec2 screen(float x, float z) {
        // Returns from inside the loop with the first camera found. The result is dereferenced
        // unchecked, so the point given must be one the camera can project.
        for (auto [c, g] : world.query<const engine::Camera, const engine::GlobalTransform>())
            return *engine::world_to_viewport(c, g, {800, 600}, {x, 0.9f, z});
        return {};
    }
    void click_at(glm::vec2 p) {
        world.get_mut<engine::Window>(window)->physical_cursor_position = p;
        auto& mouse = world.resource_mut<engine::ButtonInput<engine::MouseButton>>();
        // A fresh button state makes Left count as just pressed on every call, even when an
        // earlier click in the same test left it down.
        mouse = {};
        mouse.press(engine::MouseButton::Left);
        run(pick_system);
    }
};

TEST_F(PickTest, PicksTheNearestEntityWithinTheRadius) {
    world.spawn(EntityId{EntityId::Mob{4}}, RenderTarget{{160.0f, 0.5f, 244.0f}});
    world.spawn(EntityId{EntityId::Npc{"vendor"}}, RenderTarget{{162.0f, 0.5f, 244.0f}});
    // Ten pixels off the mob is still closer to it than to the vendor two units away, so distance
    // on screen decides.
    click_at(screen(160.0f, 244.0f) + glm::vec2(10.0f, 0.0f));
    const auto& pick = world.resource<PickResult>();
    ASSERT_TRUE(pick.entity);
    EXPECT_EQ(*pick.entity, EntityId{EntityId::Mob{4}});
    // The pick position is the target's x and z; its height of 0.5 is left out.
    EXPECT_EQ(pick.pos, glm::vec2(160.0f, 244.0f));
    EXPECT_FALSE(pick.missed);
    EXPECT_EQ(world.resource<state::CurrentTarget>().kind, TargetType::Mob);
    EXPECT_EQ(world.resource<state::CurrentTarget>().id, "4");

    click_at(screen(162.0f, 244.0f));
    EXPECT_EQ(world.resource<state::CurrentTarget>().id, "vendor");
    // Two changes of target give two messages in click order, with the mob's number sent as text.
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (ClientMessage{ClientMessage::SetTarget{TargetType::Mob, "4"}}));
    EXPECT_EQ(messages[1], (ClientMessage{ClientMessage::SetTarget{TargetType::Npc, "vendor"}}));
}

// Both entities stand on the same spot, so their distances are equal and the one spawned first
// must win.
TEST_F(PickTest, TiesKeepTheEarlierAndTheRadiusIsExclusive) {
    const glm::vec2 p = screen(160.0f, 244.0f);
    world.spawn(EntityId{EntityId::Player{"ann:hero"}}, RenderTarget{{160.0f, 0.5f, 244.0f}});
    world.spawn(EntityId{EntityId::Mob{9}}, RenderTarget{{160.0f, 0.5f, 244.0f}});
    click_at(p + glm::vec2(30.0f, 0.0f));
    ASSERT_TRUE(world.resource<PickResult>().entity);
    EXPECT_EQ(*world.resource<PickResult>().entity, EntityId{EntityId::Player{"ann:hero"}});
    EXPECT_EQ(world.resource<state::CurrentTarget>().kind, TargetType::Player);

    // A click exactly pick_radius pixels away is a miss, so the distance must be strictly smaller.
    // A miss clears the picked entity and sets missed, but leaves the current target alone.
    click_at(p + glm::vec2(0.0f, pick_radius));
    EXPECT_FALSE(world.resource<PickResult>().entity);
    EXPECT_TRUE(world.resource<PickResult>().missed);
    EXPECT_EQ(world.resource<state::CurrentTarget>().id, "ann:hero"); // kept
}

TEST_F(PickTest, IgnoresClicksOverTheHudAndHeldButtons) {
    world.spawn(EntityId{EntityId::Mob{4}}, RenderTarget{{160.0f, 0.5f, 244.0f}});
    world.resource_mut<ui::hud::UiHovered>().value = true;
    click_at(screen(160.0f, 244.0f));
    // A click over the HUD is ignored altogether: it is neither a pick nor a miss.
    EXPECT_FALSE(world.resource<PickResult>().entity);
    EXPECT_FALSE(world.resource<PickResult>().missed);
    // The hover flag is lowered so that the held button alone can stop the second pick.
    world.resource_mut<ui::hud::UiHovered>().value = false;

    auto& mouse = world.resource_mut<engine::ButtonInput<engine::MouseButton>>();
    mouse.clear(); // still held, no longer just pressed
    run(pick_system);
    EXPECT_FALSE(world.resource<PickResult>().entity);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(world.resource<state::CurrentTarget>().kind, TargetType::None);
}

} // namespace
} // namespace client::world::input
