// The join screen's addresses and every way a connection can fail, against a scripted server.
//
// Order under test: the join screen's update runs between net_poll_system and dispatch_net, so
// a failed attempt is reported by the join screen itself ("Connection failed: ...").

#include "road_fixture.hpp"

#include "devserver/scripted_server.hpp"
#include "net/server_address.hpp"
#include "proto/message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace client::ui::screens {
namespace {

using client::testing::ClientHarness;
using client::testing::TempDir;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using state::AppState;
using testing::connect_typed;
using testing::fill;

// The text must be longer than the prefix, so a bare "Connection failed: " with no reason after it
// doesn't pass.
bool starts_with(const std::string& s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0 && s.size() > prefix.size();
}

TEST(JoinScreen, ButtonsAndEnterPickTheirAddress) {
    TempDir dir;
    ClientHarness c(dir.path());
    // A loopback stand-in for the public server: nothing in this test looks up a name.
    c.world().resource_mut<net::PublicServer>().host = "127.0.0.3";
    ASSERT_TRUE(c.click_text("Join Server"));
    EXPECT_TRUE(c.find_text("127.0.0.3"));
    // Reads the session anew on each call, so every check sees the address chosen by the latest
    // click or key.
    const auto server = [&] { return c.world().resource<state::Session>().server; };

    // An empty field connects to the local default; not listening there ends in a notice.
    ASSERT_TRUE(c.click_text("Connect"));
    EXPECT_EQ(server(), "127.0.0.1:25000");
    EXPECT_TRUE(c.wait_until([&] {
        return starts_with(c.notice(), "Connection failed: ") ||
               starts_with(c.notice(), "Disconnected: ") || c.state() == AppState::Login;
    }));
    // A real server on the default port would take the client to the login screen, and the
    // remaining steps need the join screen.
    if (c.state() == AppState::Login) GTEST_SKIP() << "something listens on port 25000 here";

    ASSERT_TRUE(c.click_text("server ip (e.g. 127.0.0.1)"));
    c.type("127.0.0.2:7000");
    ASSERT_TRUE(c.click_text("Local Server"));
    EXPECT_EQ(server(), "127.0.0.1:25000") << "whatever the field holds";
    // Nothing listens there, so the refusal may already be back by now.
    EXPECT_TRUE(c.notice() == "Connecting..." || starts_with(c.notice(), "Connection failed: "))
        << c.notice();

    // The button's caption is the host itself, and the default port 25000 is added to it.
    ASSERT_TRUE(c.click_text("127.0.0.3"));
    EXPECT_EQ(server(), "127.0.0.3:25000");

    c.tap(engine::KeyCode::Enter);
    EXPECT_EQ(server(), "127.0.0.2:7000") << "Enter connects to the typed address";
    // Drops the attempt just started; its outcome doesn't matter to this test.
    c.world().resource_mut<net::NetClient>().disconnect();
}

TEST(JoinScreen, FailuresShowConnectionFailed) {
    TempDir dir;
    ClientHarness c(dir.path());
    // Starting a server and closing it again yields an address whose port was just free, so
    // connecting there is refused. The address has to be read before the close.
    auto closed = devserver::ScriptedServer::start();
    ASSERT_TRUE(closed);
    const std::string refused = closed->address();
    closed->close();

    const char* prefix = "Connection failed: ";
    // A host label over 63 bytes fails inside the resolver: no lookup leaves the machine. The
    // field takes 64 bytes, so the port comes from the default.
    for (const std::string& address : {refused, std::string(64, 'a')}) {
        // Removes the first address's failure text, so the second one can't pass on an old notice.
        c.world().resource_mut<state::Session>().notice.clear();
        // Only the first round begins on the title screen. A failure leaves the client on the join
        // screen with the old address still in the field, so the second round has to replace it.
        if (c.state() == AppState::Intro) {
            connect_typed(c, address);
        } else {
            ASSERT_TRUE(c.click_text(c.field<join::IpField>()));
            // 64 backspaces match the field's capacity and so empty it whatever the length of the
            // old address.
            for (std::size_t i = 0; i < 64; ++i)
                c.headless().input().tap_key(engine::KeyCode::Backspace);
            c.type(address);
            ASSERT_TRUE(c.click_text("Connect"));
        }
        ASSERT_TRUE(c.wait_until([&] { return c.notice() != "Connecting..."; })) << address;
        EXPECT_TRUE(starts_with(c.notice(), prefix)) << address << ": " << c.notice();
        EXPECT_EQ(c.state(), AppState::JoinServer);
        EXPECT_EQ(c.field<join::IpField>(), address) << "the field keeps the address";
    }
}

TEST(JoinScreen, GivesUpAfterTenSeconds) {
    TempDir dir;
    ClientHarness c(dir.path());
    auto now = net::Clock::now();
    // The client's clock is replaced by a variable, so time moves only when the test adds to it
    // and no real waiting is needed.
    c.world().resource_mut<net::NetClient>().now = [&now] { return now; };
    ASSERT_TRUE(c.click_text("Join Server"));
    c.tap(engine::KeyCode::Enter); // connects to 127.0.0.1:25000
    // One second past the ten-second limit. The attempt has to start before this jump, otherwise
    // its deadline would be counted from the later time.
    now += std::chrono::seconds(11);
    c.step();
    EXPECT_EQ(c.notice(), "Connection failed: connection timed out");
    EXPECT_EQ(c.state(), AppState::JoinServer);
    c.step(5);
    EXPECT_EQ(c.state(), AppState::JoinServer) << "a late result is dropped";
}

TEST(JoinScreen, BackDuringAnAttemptCancelsIt) {
    TempDir dir;
    ClientHarness c(dir.path());
    auto server = devserver::ScriptedServer::start();
    ASSERT_TRUE(server);
    ASSERT_TRUE(c.click_text("Join Server"));
    ASSERT_TRUE(c.click_text("server ip (e.g. 127.0.0.1)"));
    c.type(server->address());
    // Enter (connect) and "Back" in one frame: the attempt is pending when the screen is left.
    const auto back = *c.clickable("Back");
    const auto r = c.world().get<engine::ui::ComputedNode>(back)->rect;
    // The first frame carries both the mouse press and Enter, and ends with the attempt under way.
    // After the release and one more frame the title screen is back and the attempt is gone.
    c.headless().input().move_cursor({r.x + 4, r.y + 4});
    c.headless().input().press_mouse(engine::MouseButton::Left);
    c.headless().input().tap_key(engine::KeyCode::Enter);
    c.step();
    EXPECT_TRUE(c.world().resource<net::NetClient>().connecting);
    c.headless().input().release_mouse(engine::MouseButton::Left);
    c.step();
    EXPECT_EQ(c.state(), AppState::Intro);
    EXPECT_FALSE(c.world().resource<net::NetClient>().connecting);
    // The scripted server is listening, so the abandoned connection could still succeed. Twenty
    // more frames give such a late result time to arrive, and it must change nothing.
    c.step(20);
    EXPECT_EQ(c.state(), AppState::Intro);
    EXPECT_FALSE(c.world().resource<net::NetClient>().connected);
}

// A scripted conversation up to the login screen.
class Scripted : public ::testing::Test {
protected:
    // Order matters: the server has to listen before the client dials, and the accepted connection
    // is kept so that tests can play the server's side by hand. A failed assertion here makes the
    // test body be skipped, so tests may use the three members without checking them.
    void SetUp() override {
        auto s = devserver::ScriptedServer::start();
        ASSERT_TRUE(s);
        server.emplace(std::move(*s));
        c = std::make_unique<ClientHarness>(dir.path());
        connect_typed(*c, server->address());
        auto accepted = server->accept();
        ASSERT_TRUE(accepted);
        conn.emplace(std::move(*accepted));
        ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Login; }));
        // One more frame after the state change, so that the login screen's texts can be found.
        c->step();
        EXPECT_TRUE(c->find_text("Connecting...")) << "the notice stays across the move";
    }

    // Members are destroyed in reverse order, so the client goes first, then its connection and
    // server, and the directory it was given goes last.
    TempDir dir;
    std::optional<devserver::ScriptedServer> server;
    std::optional<devserver::FrameConn> conn;
    std::unique_ptr<ClientHarness> c;
};

TEST_F(Scripted, ServerClosingMidFrame) {
    const std::vector<std::uint8_t> half = {0, 0, 0, 20, 2, 1};
    // Raw bytes are needed because a whole message would complete the frame. The leftover part is
    // never handled as a message; the player only sees the connection as lost and returns to the
    // join screen.
    ASSERT_TRUE(conn->send_raw(half));
    conn->close();
    ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::JoinServer; }));
    EXPECT_EQ(c->notice(), "Disconnected: Connection lost");
}

TEST_F(Scripted, UndecodableFramesAreSkipped) {
    fill(*c, "account name", "Zed");
    ASSERT_TRUE(c->click_text("Login"));
    const auto got = conn->recv(std::chrono::seconds(2));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (ClientMessage{ClientMessage::Login{"Zed"}}));
    const std::vector<std::uint8_t> bad_tag = {0, 0, 0, 1, 99};
    // The bad frame goes out directly before a valid LoginOk. Reaching the character screen shows
    // that the client dropped only that frame, kept its place in the stream and stayed connected.
    ASSERT_TRUE(conn->send_raw(bad_tag));
    ASSERT_TRUE(conn->send(ServerMessage{ServerMessage::LoginOk{{{"Bo", "Warrior", 7}}}}));
    ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Characters; }));
    c->step();
    EXPECT_TRUE(c->find_text("Bo  [Warrior]  Lv 7"));
    // The screen asked for the list on entry.
    const auto list = conn->recv(std::chrono::seconds(2));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (ClientMessage{ClientMessage::ListCharacters{}}));
}

// The client doesn't check the name itself: the empty string goes to the server, and the server's
// refusal text appears on the screen as sent.
TEST_F(Scripted, CreateAccountWithAnEmptyNameIsSent) {
    ASSERT_TRUE(c->click_text("Create Account"));
    const auto got = conn->recv(std::chrono::seconds(2));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (ClientMessage{ClientMessage::CreateAccount{""}}));
    ASSERT_TRUE(conn->send(ServerMessage{ServerMessage::CreateAccountFail{"Enter a name"}}));
    ASSERT_TRUE(c->wait_until([&] { return c->find_text("Enter a name").has_value(); }));
}

TEST_F(Scripted, BackOnLoginSaysGoodbye) {
    ASSERT_TRUE(c->click_text("Back"));
    EXPECT_EQ(c->state(), AppState::JoinServer);
    // The goodbye is read before waiting for the close, which shows that Logout is delivered first
    // and isn't lost when the client hangs up.
    const auto got = conn->recv(std::chrono::seconds(2));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (ClientMessage{ClientMessage::Logout{}}));
    EXPECT_TRUE(conn->wait_closed(std::chrono::seconds(2)));
}

} // namespace
} // namespace client::ui::screens
