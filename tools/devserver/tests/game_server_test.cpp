/*
 * Runs the real client network code and dispatcher against a GameServer on a loopback port,
 * without any user interface. Player holds the state a client would keep, and run_until pumps it
 * frame by frame until a condition holds. The tests set the app state and session names themselves
 * where a screen would. Since the server runs on its own while a test waits, checks on arriving
 * data go through run_until instead of expecting an answer after one frame.
 */
#include "devserver/game_server.hpp"
#include "devserver/living_world.hpp"

#include "dispatch/dispatch.hpp"
#include "net/net_client.hpp"
#include "proto/frame.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

// The client's network core and dispatcher against the running server, over loopback.
struct Player {
    client::net::NetClient net;
    client::state::Session session;
    client::state::WorldState world;
    client::state::PlayerData data;
    client::ui::hud::ChatLog chat;
    std::vector<client::effects::FxEvent> fx;
    client::state::AppState state = client::state::AppState::JoinServer;

    // One frame: poll, dispatch, apply the state request.
    void frame() {
        client::net::net_poll(net);
        const auto out =
            client::dispatch::dispatch_messages(net, state, {&session, &world, &data, &chat, &fx});
        // A requested state takes effect from the next frame, as this frame's messages were
        // dispatched under the old one.
        if (out.next_state) state = *out.next_state;
    }
    bool run_until(const std::function<bool()>& done) {
        // Waits at least 1 ms per round, so a condition that never holds fails after some three
        // seconds or more. The condition is tested before the first frame, so one that already
        // holds returns without polling.
        for (int i = 0; i < 3000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // Creates account and character `name` and enters the world.
    void enter(const std::string& address, const std::string& name) {
        net.connect(address);
        ASSERT_TRUE(run_until([&] { return session.notice == "Connected."; }));
        state = client::state::AppState::Login;
        // The session's char_key is built from these two names, and tests use it to find the
        // character in a snapshot.
        session.account = name;
        session.character = name;
        net.send({ClientMessage::CreateAccount{name}});
        ASSERT_TRUE(run_until([&] { return state == client::state::AppState::Characters; }));
        net.send({ClientMessage::CreateCharacter{name, "Warrior"}});
        // Sent without waiting for the creation reply: both travel over one connection in order,
        // so the character exists by the time it is selected.
        net.send({ClientMessage::SelectCharacter{name}});
        // The state alone is not enough, since it can change before the first snapshot arrives;
        // world.loaded makes sure there is a world to look at.
        ASSERT_TRUE(
            run_until([&] { return state == client::state::AppState::Game && world.loaded; }));
    }
};

TEST(GameServer, CarriesAClientFromConnectToTheWorld) {
    auto server = GameServer::start(0);
    ASSERT_TRUE(server.has_value()) << server.error();
    Player p;
    p.net.connect((*server)->address());
    ASSERT_TRUE(p.run_until([&] { return p.session.notice == "Connected."; }));
    p.state = client::state::AppState::Login;
    p.net.send({ClientMessage::Login{"Ann"}});
    // The same connection continues after this refusal, which shows that a failed login does not
    // end it.
    ASSERT_TRUE(p.run_until([&] { return p.session.notice == "Account not found"; }));
    p.session.account = "Ann";
    p.net.send({ClientMessage::CreateAccount{"Ann"}});
    ASSERT_TRUE(p.run_until([&] { return p.state == client::state::AppState::Characters; }));
    p.net.send({ClientMessage::CreateCharacter{"Bo", "Warrior"}});
    ASSERT_TRUE(p.run_until([&] { return p.session.characters.size() == 1; }));
    p.session.character = "Bo";
    p.net.send({ClientMessage::SelectCharacter{"Bo"}});
    ASSERT_TRUE(
        p.run_until([&] { return p.state == client::state::AppState::Game && p.world.loaded; }));
    EXPECT_TRUE(p.world.snapshot.characters.contains(p.session.char_key()));
    ASSERT_TRUE(p.data.inventory);
    EXPECT_EQ(p.data.inventory->count_item("Bread"), 5);
    EXPECT_EQ(p.data.stats.max_health, 100);

    // The world lives: mobs and the vendor arrive, and a Move walks the character.
    ASSERT_TRUE(p.run_until([&] { return p.world.snapshot.mobs.size() == 12; }));
    EXPECT_TRUE(p.world.snapshot.npcs.contains(vendor_key));
    // A copy, because later frames replace the snapshot it is read from.
    const auto start = p.world.snapshot.characters.at(p.session.char_key()).position;
    p.net.send({ClientMessage::Move{{1.0f, 0.0f}}});
    // At 4 units per second, half a unit takes about an eighth of a second.
    ASSERT_TRUE(p.run_until([&] {
        return p.world.snapshot.characters.at(p.session.char_key()).position.x > start.x + 0.5f;
    }));

    // A refused purchase reaches the chat log.
    p.net.send({ClientMessage::BuyItem{vendor_key, "Sword_Wood_01", 50}});
    // The character is still walking east, but leaving the vendor's range of 10 would take it
    // about 12 units, or 3 seconds. The refusal is therefore about the price of 50 swords and not
    // the distance.
    ASSERT_TRUE(p.run_until([&] {
        return !p.chat.entries.empty() && p.chat.entries.back().text == "Not enough GoldCoin";
    }));

    (*server)->stop();
    // Stopping the server must bring the client back to the join screen with a reason to show.
    ASSERT_TRUE(p.run_until([&] { return p.state == client::state::AppState::JoinServer; }));
    EXPECT_EQ(p.session.notice, "Disconnected: Connection lost");
}

TEST(GameServer, TwoPlayersSeeEachOtherAndEachOthersChat) {
    auto server = GameServer::start(0);
    ASSERT_TRUE(server.has_value()) << server.error();
    Player ann, cy;
    ann.enter((*server)->address(), "Ann");
    cy.enter((*server)->address(), "Cy");
    ann.net.send({ClientMessage::Chat{"hello Cy"}});
    // The sender is checked too: Ann sees her own line only once it has come back from the server.
    // Each player is pumped in turn, and what arrives for the other waits meanwhile.
    for (Player* p : {&ann, &cy}) {
        ASSERT_TRUE(p->run_until([&] {
            return p->world.snapshot.characters.size() == 2 && !p->chat.entries.empty() &&
                   p->chat.entries.back().sender == "Ann" &&
                   p->chat.entries.back().text == "hello Cy";
        }));
    }
}

TEST(GameServer, OversizedFramesAndGarbageEndOnlyTheirConnection) {
    auto server = GameServer::start(0);
    ASSERT_TRUE(server.has_value()) << server.error();
    Player ann;
    ann.enter((*server)->address(), "Ann");

    // Sends raw bytes past the client's framing and reports whether the server ended the
    // connection. It uses EXPECT because ASSERT needs a function that returns void.
    const auto raw = [&](std::span<const std::uint8_t> bytes) {
        auto addrs = client::net::resolve((*server)->address());
        EXPECT_TRUE(addrs && !addrs->empty());
        auto s = client::net::connect_with_timeout(addrs->front(), 2s);
        EXPECT_TRUE(s.has_value());
        client::net::write_all(*s, bytes);
        // The server hangs up: a read ends with the stream closed.
        std::array<std::uint8_t, 256> buf{};
        // Up to 300 waits of 20 ms give the server about six seconds. Data that arrives first,
        // such as the greeting, is read and discarded. An error counts as a hang-up too, because
        // closing a socket with unread input can reset the connection.
        for (int i = 0; i < 300; ++i) {
            if (!client::net::wait_readable(*s, 20ms)) continue;
            const auto r = client::net::read_some(*s, buf);
            if (r.status == client::net::IoStatus::Closed ||
                r.status == client::net::IoStatus::Error)
                return true;
        }
        return false;
    };
    // A frame announcing 4 GiB, and one of 1 MiB that is never sent.
    EXPECT_TRUE(raw(std::array<std::uint8_t, 6>{0xff, 0xff, 0xff, 0xff, 0x00, 0x01}));
    // Just the length is sent, high byte first: 0x00100000 is 1,048,576. No body follows, so the
    // hang-up cannot depend on one arriving.
    EXPECT_TRUE(raw(std::array<std::uint8_t, 4>{0x00, 0x10, 0x00, 0x00}));

    // The player in the world plays on.
    const auto before = ann.world.snapshot.characters.at("ann:ann").position;
    // Movement in a later snapshot proves both directions still work: the server read the Move and
    // Ann received the result.
    ann.net.send({ClientMessage::Move{{0.0f, -1.0f}}});
    ASSERT_TRUE(ann.run_until(
        [&] { return ann.world.snapshot.characters.at("ann:ann").position.y < before.y - 0.5f; }));
}

} // namespace
} // namespace devserver
