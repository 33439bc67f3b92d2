#include "devserver/game_server.hpp"
#include "devserver/living_world.hpp"

#include "dispatch/dispatch.hpp"
#include "net/net_client.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using shared::proto::CharacterSummary;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

TEST(GameRules, RefusalsCarryReasons) {
    AccountStore store;
    ConnState conn;
    const auto reply = [&](ClientMessage m) { return handle_request(store, conn, m); };
    EXPECT_EQ(reply({ClientMessage::Login{"ann"}}),
              std::vector<ServerMessage>{{ServerMessage::LoginFail{"Account not found"}}});
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"Bo", "Warrior"}}),
              std::vector<ServerMessage>{{ServerMessage::CreateCharacterFail{"Not logged in"}}});
    EXPECT_EQ(reply({ClientMessage::CreateAccount{"Ann"}}),
              std::vector<ServerMessage>{{ServerMessage::CreateAccountOk{}}});
    EXPECT_EQ(
        reply({ClientMessage::CreateAccount{"ANN"}}),
        std::vector<ServerMessage>{{ServerMessage::CreateAccountFail{"Account already exists"}}});
    EXPECT_EQ(
        reply({ClientMessage::SelectCharacter{"Nobody"}}),
        std::vector<ServerMessage>{{ServerMessage::SelectCharacterFail{"Character not found"}}});
    EXPECT_EQ(
        reply({ClientMessage::DeleteCharacter{"Nobody"}}),
        std::vector<ServerMessage>{{ServerMessage::DeleteCharacterFail{"Character not found"}}});
}

TEST(GameRules, CharactersAreListedCreatedDeletedAndSelected) {
    AccountStore store;
    ConnState conn;
    const auto reply = [&](ClientMessage m) { return handle_request(store, conn, m); };
    reply({ClientMessage::CreateAccount{"Ann"}});
    const std::vector<CharacterSummary> one = {{"Bo", "Warrior", 1}};
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"Bo", "Warrior"}}),
              (std::vector<ServerMessage>{{ServerMessage::CreateCharacterOk{}},
                                          {ServerMessage::CharacterList{one}}}));
    EXPECT_EQ(
        reply({ClientMessage::CreateCharacter{"bo", "Warrior"}}),
        std::vector<ServerMessage>{{ServerMessage::CreateCharacterFail{"Name already taken"}}});
    const auto selected = reply({ClientMessage::SelectCharacter{"Bo"}});
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], ServerMessage{ServerMessage::SelectCharacterOk{}});
    const auto& world = std::get<ServerMessage::WorldState>(selected[1].value).data;
    EXPECT_TRUE(world.characters.contains("ann:bo"));
    EXPECT_EQ(reply({ClientMessage::LeaveWorld{}}),
              std::vector<ServerMessage>{{ServerMessage::CharacterList{one}}});
    reply({ClientMessage::Logout{}});
    EXPECT_EQ(reply({ClientMessage::Login{"ann"}}),
              std::vector<ServerMessage>{{ServerMessage::LoginOk{one}}});
    EXPECT_EQ(reply({ClientMessage::DeleteCharacter{"Bo"}}),
              (std::vector<ServerMessage>{{ServerMessage::DeleteCharacterOk{}},
                                          {ServerMessage::CharacterList{}}}));
}

// The client's network core and dispatcher against the running server, over loopback.
TEST(GameServer, CarriesAClientFromConnectToTheWorld) {
    auto server = GameServer::start(0);
    ASSERT_TRUE(server.has_value()) << server.error();

    client::net::NetClient net;
    client::state::Session session;
    client::state::WorldState world;
    client::state::PlayerData player;
    client::ui::hud::ChatLog chat;
    std::vector<client::effects::FxEvent> fx;
    auto state = client::state::AppState::JoinServer;
    // One frame: poll, dispatch, apply the state request.
    const auto frame = [&] {
        client::net::net_poll(net);
        const auto out = client::dispatch::dispatch_messages(
            net, state, {&session, &world, &player, &chat, &fx});
        if (out.next_state) state = *out.next_state;
    };
    const auto run_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };

    net.connect((*server)->address());
    ASSERT_TRUE(run_until([&] { return session.notice == "Connected."; }));
    state = client::state::AppState::Login;
    net.send({ClientMessage::Login{"Ann"}});
    ASSERT_TRUE(run_until([&] { return session.notice == "Account not found"; }));
    session.account = "Ann";
    net.send({ClientMessage::CreateAccount{"Ann"}});
    ASSERT_TRUE(run_until([&] { return state == client::state::AppState::Characters; }));
    net.send({ClientMessage::CreateCharacter{"Bo", "Warrior"}});
    ASSERT_TRUE(run_until([&] { return session.characters.size() == 1; }));
    session.character = "Bo";
    net.send({ClientMessage::SelectCharacter{"Bo"}});
    ASSERT_TRUE(run_until([&] { return state == client::state::AppState::Game && world.loaded; }));
    EXPECT_TRUE(world.snapshot.characters.contains(session.char_key()));

    // The world lives: mobs and the vendor arrive, and a Move walks the character.
    ASSERT_TRUE(run_until([&] { return world.snapshot.mobs.size() == 12; }));
    EXPECT_TRUE(world.snapshot.npcs.contains(vendor_key));
    const auto start = world.snapshot.characters.at(session.char_key()).position;
    net.send({ClientMessage::Move{{1.0f, 0.0f}}});
    ASSERT_TRUE(run_until([&] {
        return world.snapshot.characters.at(session.char_key()).position.x > start.x + 0.5f;
    }));

    (*server)->stop();
    ASSERT_TRUE(run_until([&] { return state == client::state::AppState::JoinServer; }));
    EXPECT_EQ(session.notice, "Disconnected: Connection lost");
}

} // namespace
} // namespace devserver
