/*
 * Drives NetClient against a scripted server over loopback sockets and checks its public state.
 * connect starts the attempt in the background; net_poll then takes the result, reads bytes into
 * read_buf, decodes whole frames into inbox and finishes the bytes waiting in unsent. Tests that
 * need a live link begin with connect_scripted, act on one end, and poll before they look at what
 * arrived. The ten-second connect limit is tested by replacing the client's now clock instead of
 * waiting.
 */
#include "net/net_client.hpp"

#include "devserver/scripted_server.hpp"
#include "proto/frame.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace client::net {
namespace {

using namespace std::chrono_literals;
using shared::proto::Bytes;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

// Polls every millisecond until `done` holds or two seconds pass.
bool poll_until(NetClient& net, const std::function<bool()>& done) {
    // Real time, apart from the client's own now hook, so a fake clock cannot stretch or cut this
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polling comes before the check, so done judges the state this round has just produced.
        net_poll(net);
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// A port with nothing listening on it.
std::uint16_t closed_port() {
    auto l = listen_tcp("127.0.0.1", 0, 1);
    // The port is read while the listener is open; the listener then closes on return, so later
    // connects to that port are refused.
    return local_port(*l);
}

// Holds the server together with the connection accepted from it, so both live as long as the
// test's structured binding. conn is declared last and is therefore destroyed first.
struct Connected {
    devserver::ScriptedServer server;
    devserver::FrameConn conn;
};

// A client connected to a scripted server, with the server's end of the connection.
Connected connect_scripted(NetClient& net) {
    auto server = devserver::ScriptedServer::start();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions returning
    // void.
    EXPECT_TRUE(server.has_value());
    net.connect(server->address());
    // accept may block here because the client's attempt runs on another thread. Even once it
    // succeeds, connected stays false until a net_poll picks up the result, hence the poll below.
    auto conn = server->accept();
    EXPECT_TRUE(conn.has_value());
    EXPECT_TRUE(poll_until(net, [&] { return net.connected; }));
    return {std::move(*server), std::move(*conn)};
}

Bytes frame_of(const ServerMessage& m) {
    return shared::proto::encode_frame(m);
}

TEST(NetClientConnect, ConnectsAndReceivesMessages) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    EXPECT_FALSE(net.connecting);
    EXPECT_FALSE(net.error.has_value());
    ASSERT_TRUE(conn.send({ServerMessage::ConnectOk{}}));
    ASSERT_TRUE(conn.send({ServerMessage::LoginFail{"no"}}));
    ASSERT_TRUE(poll_until(net, [&] { return net.inbox.size() == 2; }));
    EXPECT_EQ(net.inbox[0], ServerMessage{ServerMessage::ConnectOk{}});
    EXPECT_EQ(net.inbox[1], ServerMessage{ServerMessage::LoginFail{"no"}});
}

TEST(NetClientConnect, FailuresLeaveTheirTextAndGoIdle) {
    struct Case {
        std::string address;
        std::string error; // empty: any resolver text
    };
    // Three different steps fail here: the TCP connect, the name lookup (a DNS label holds at most
    // 63 characters) and the reading of an empty port.
    const std::vector<Case> cases = {
        {"127.0.0.1:" + std::to_string(closed_port()), "Connection refused"},
        {std::string(70, 'a') + ".invalid:25000", ""},
        {"127.0.0.1:", "invalid port value"},
    };
    for (const auto& c : cases) {
        NetClient net;
        net.connect(c.address);
        // connecting is set even for a malformed address: failures are reported by a later poll,
        // not by connect itself.
        EXPECT_TRUE(net.connecting);
        ASSERT_TRUE(poll_until(net, [&] { return !net.connecting; })) << c.address;
        EXPECT_FALSE(net.connected);
        EXPECT_FALSE(net.pending.has_value());
        ASSERT_TRUE(net.error.has_value()) << c.address;
        if (c.error.empty()) {
            EXPECT_FALSE(net.error->empty());
        } else {
            EXPECT_EQ(*net.error, c.error);
        }
    }
}

// A clock that only moves when told to.
struct FakeClock {
    Clock::time_point t = Clock::now();
    std::function<Clock::time_point()> fn() {
        // The function captures this, so the clock has to outlive the client that calls it; the
        // tests declare it before the client.
        return [this] { return t; };
    }
};

TEST(NetClientConnect, GivesUpAfterTenSecondsOfSilence) {
    // A listener whose accept queue is full never answers a handshake.
    auto listener = listen_tcp("127.0.0.1", 0, 0);
    ASSERT_TRUE(listener.has_value());
    const std::string address = "127.0.0.1:" + std::to_string(local_port(*listener));
    std::vector<TcpStream> fillers;
    // Connections that get through are kept in fillers, so they go on occupying the queue while
    // the client tries.
    for (int i = 0; i < 4; ++i) {
        auto c = connect_with_timeout(resolve(address)->front(), 200ms);
        if (c) fillers.push_back(std::move(*c));
    }

    FakeClock clock;
    NetClient net;
    // Set before connect, so that the start of the attempt is taken from the fake clock too.
    net.now = clock.fn();
    net.connect(address);
    clock.t += 10s; // exactly ten seconds is not yet too long
    net_poll(net);
    EXPECT_TRUE(net.connecting);
    EXPECT_FALSE(net.error.has_value());
    // Elapsed time is now 10 s + 1 ns. The limit is a strict "more than ten seconds", so this
    // smallest step tips it over.
    clock.t += 1ns;
    net_poll(net);
    EXPECT_FALSE(net.connecting);
    EXPECT_FALSE(net.pending.has_value());
    EXPECT_EQ(net.error, "connection timed out");
}

TEST(NetClientConnect, ResultArrivingTooLateIsDroppedAndItsStreamClosed) {
    auto server = devserver::ScriptedServer::start();
    FakeClock clock;
    NetClient net;
    net.now = clock.fn();
    net.connect(server->address());
    auto conn = server->accept();
    ASSERT_TRUE(conn.has_value());
    std::this_thread::sleep_for(50ms); // let the worker hand its stream over
    clock.t += 10s + 1ms;
    // A finished stream may already be waiting when this poll runs, and the timeout has to win
    // over it. Dropping the result closes the stream, which the server sees below.
    net_poll(net);
    EXPECT_FALSE(net.connected);
    EXPECT_EQ(net.error, "connection timed out");
    EXPECT_TRUE(conn->wait_closed(2s));
}

TEST(NetClientConnect, DisconnectWhilePendingSendsNothingAndDropsTheResult) {
    auto server = devserver::ScriptedServer::start();
    NetClient net;
    net.connect(server->address());
    net.disconnect();
    EXPECT_FALSE(net.connecting);
    // The worker carries on after disconnect, so the server still gets a connection. Its stream
    // never became the client's, so it closes without a Logout.
    auto conn = server->accept();
    ASSERT_TRUE(conn.has_value());
    EXPECT_FALSE(conn->recv(200ms).has_value());
    EXPECT_TRUE(conn->wait_closed(2s));
    // A later poll must neither bring the abandoned attempt back nor report it as an error.
    net_poll(net);
    EXPECT_FALSE(net.connected);
    EXPECT_FALSE(net.error.has_value());
}

TEST(NetClientConnect, ReconnectSaysLogoutOnTheOldStream) {
    NetClient net;
    auto [server, old_conn] = connect_scripted(net);
    // Planted so that the check after connect shows a new attempt clears an old error; disconnect,
    // by contrast, leaves it in place.
    net.error = "stale";
    net.connect(server.address());
    EXPECT_FALSE(net.error.has_value());
    // Connecting while connected ends the old link first: the server reads Logout there, then the
    // close, and the new link arrives as a separate accept.
    EXPECT_EQ(old_conn.recv(2s), ClientMessage{ClientMessage::Logout{}});
    EXPECT_TRUE(old_conn.wait_closed(2s));
    auto fresh = server.accept();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(poll_until(net, [&] { return net.connected; }));
}

TEST(NetClientStream, UndecodableFramesAreSkipped) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    // A frame is a four-byte big-endian length and then that many bytes. This one has a body of
    // one byte, which holds only the variant index.
    Bytes raw = {0, 0, 0, 1, 0x14};            // variant index 20
    const Bytes empty = {0, 0, 0, 0};          // no variant index at all
    const Bytes bad_bool = {0, 0, 0, 1, 0x0D}; // world state cut short
    raw.insert(raw.end(), empty.begin(), empty.end());
    raw.insert(raw.end(), bad_bool.begin(), bad_bool.end());
    const Bytes ok = frame_of({ServerMessage::Xp{25, {10.5f, 20.0f}}});
    raw.insert(raw.end(), ok.begin(), ok.end());
    // All four frames go out in one piece, so skipping a bad one must consume exactly its own
    // bytes; one byte more or less would garble the Xp frame behind it.
    ASSERT_TRUE(conn.send_raw(raw));
    ASSERT_TRUE(poll_until(net, [&] { return !net.inbox.empty(); }));
    ASSERT_EQ(net.inbox.size(), 1u);
    EXPECT_EQ(net.inbox[0], (ServerMessage{ServerMessage::Xp{25, {10.5f, 20.0f}}}));
    EXPECT_TRUE(net.connected);
    EXPECT_TRUE(net.read_buf.empty());
}

TEST(NetClientStream, FrameSplitAcrossReadsArrivesOnce) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    const Bytes f = frame_of({ServerMessage::ConnectFail{"full"}});
    // Three bytes do not even complete the length prefix, so the client has to keep them until the
    // rest arrives.
    ASSERT_TRUE(conn.send_raw(std::span(f).first(3)));
    std::this_thread::sleep_for(20ms);
    net_poll(net);
    EXPECT_TRUE(net.inbox.empty());
    ASSERT_TRUE(conn.send_raw(std::span(f).subspan(3)));
    ASSERT_TRUE(poll_until(net, [&] { return !net.inbox.empty(); }));
    EXPECT_EQ(net.inbox.size(), 1u);
}

TEST(NetClientStream, ServerClosingMidFrameLosesTheConnection) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    ASSERT_TRUE(conn.send({ServerMessage::ConnectOk{}}));
    // ConnectOk has to be decoded before the server closes, because a read that meets the close
    // decodes nothing, as the next test shows.
    ASSERT_TRUE(poll_until(net, [&] { return net.inbox.size() == 1; }));
    const Bytes f = frame_of({ServerMessage::LoginFail{"half"}});
    ASSERT_TRUE(conn.send_raw(std::span(f).first(f.size() / 2)));
    conn.close();
    ASSERT_TRUE(poll_until(net, [&] { return !net.connected; }));
    EXPECT_EQ(net.error, "Connection lost");
    EXPECT_FALSE(net.stream.has_value());
    EXPECT_EQ(net.inbox.size(), 1u) << "messages decoded earlier stay queued";
}

TEST(NetClientStream, LastMessageInTheClosingReadIsNotDecoded) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    ASSERT_TRUE(conn.send({ServerMessage::ConnectOk{}}));
    conn.close();
    // Gives both the frame and the close time to arrive, so that the single poll below meets them
    // together.
    std::this_thread::sleep_for(50ms);
    net_poll(net);
    EXPECT_EQ(net.error, "Connection lost");
    EXPECT_TRUE(net.inbox.empty());
    // The bytes of the undecoded message stay in read_buf after the loss; it is disconnect that
    // empties it.
    EXPECT_FALSE(net.read_buf.empty());
    net.disconnect();
    EXPECT_TRUE(net.read_buf.empty());
}

TEST(NetClientStream, FrameAboveTheCapEndsTheConnection) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    // A frame of exactly the cap is waited for; one byte more is refused at once.
    ASSERT_EQ(net.max_frame, 0x400000u);
    // Only the prefix is sent: 0x00400000 is 4,194,304, equal to max_frame, so the client goes on
    // waiting for a body.
    const Bytes at_cap = {0x00, 0x40, 0x00, 0x00};
    ASSERT_TRUE(conn.send_raw(at_cap));
    std::this_thread::sleep_for(20ms);
    net_poll(net);
    EXPECT_TRUE(net.connected);
    EXPECT_FALSE(net.error.has_value());

    NetClient net2;
    auto [server2, conn2] = connect_scripted(net2);
    // The length is now 4,194,305, one over the cap. It is refused on the prefix, with just one
    // byte of the body sent.
    const Bytes above = {0x00, 0x40, 0x00, 0x01, 0x00};
    ASSERT_TRUE(conn2.send_raw(above));
    ASSERT_TRUE(poll_until(net2, [&] { return !net2.connected; }));
    EXPECT_EQ(net2.error, "Frame too large");
    EXPECT_TRUE(conn2.wait_closed(2s));
}

TEST(NetClientStream, AFloodIsReadOverSeveralFramesAndNothingIsLost) {
    NetClient net;
    // The budget is counted in decoded message size, not in bytes on the wire. At 64 a poll, 4000
    // messages take about 63 polls, which fits in poll_until's two seconds.
    net.decode_limits.batch_budget = 64 * sizeof(ServerMessage); // 64 messages per poll
    auto [server, conn] = connect_scripted(net);
    Bytes flood;
    for (int i = 0; i < 4000; ++i) {
        const Bytes f = frame_of({ServerMessage::ConnectOk{}});
        flood.insert(flood.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(conn.send_raw(flood));
    std::this_thread::sleep_for(50ms);
    net_poll(net);
    EXPECT_LT(net.inbox.size(), 4000u) << "one poll stops at its budget";
    ASSERT_TRUE(poll_until(net, [&] { return net.inbox.size() == 4000; }));
    EXPECT_TRUE(net.connected);
}

TEST(NetClientSend, WithoutStreamReturnsFalse) {
    NetClient net;
    EXPECT_FALSE(net.send({ClientMessage::ListCharacters{}}));
    // Sending without a stream is reported only by the return value and does not set error.
    EXPECT_FALSE(net.error.has_value());
}

TEST(NetClientSend, SendsFramesTheServerDecodes) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    EXPECT_TRUE(net.send({ClientMessage::Login{"Ann"}}));
    EXPECT_TRUE(net.send({ClientMessage::Chat{"hi"}}));
    // No net_poll runs between send and recv, so send itself has to write to the socket.
    EXPECT_EQ(conn.recv(2s), ClientMessage{ClientMessage::Login{"Ann"}});
    EXPECT_EQ(conn.recv(2s), ClientMessage{ClientMessage::Chat{"hi"}});
}

TEST(NetClientSend, NoSigpipeAfterTheServerCloses) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    conn.close();
    const ClientMessage chat{ClientMessage::Chat{std::string(64 * 1024, 'x')}};
    bool failed = false;
    // The first sends can still succeed, since the peer's reset must come back before a write
    // fails; hence the loop. On POSIX such a write raises SIGPIPE by default, which would end the
    // process, so getting past the loop is part of the check.
    for (int i = 0; i < 50 && !failed; ++i)
        failed = !net.send(chat);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(poll_until(net, [&] { return !net.connected; }));
    EXPECT_EQ(net.error, "Connection lost");
}

TEST(NetClientSend, FrameCutShortByAFullSocketIsFinishedBeforeTheNext) {
    NetClient net;
    Connected link = connect_scripted(net);
    devserver::FrameConn& conn = link.conn;
    // The server reads nothing yet, so the socket buffers fill up part-way through a frame.
    const std::string text(256 * 1024, 'y');
    std::vector<std::string> sent;
    // Ends once unsent holds the tail of a frame the socket took only in part. The index in front
    // makes every text different, so a lost or swapped frame shows in the final comparison.
    for (int i = 0; i < 200 && net.unsent.empty(); ++i) {
        const std::string t = std::to_string(i) + text;
        // Only frames that send accepted are expected at the server; the one whose tail still
        // waits in unsent counts as accepted.
        if (net.send({ClientMessage::Chat{t}})) sent.push_back(t);
    }
    ASSERT_FALSE(net.unsent.empty()) << "the socket never filled";
    // While the tail waits, a new frame cannot start.
    const bool extra = net.send({ClientMessage::Chat{"late"}});
    if (extra) sent.push_back("late");

    // The server drains while the client keeps polling; every frame arrives whole and in order.
    std::vector<std::string> received;
    // Reading needs a thread of its own, because the tail leaves unsent only while this thread
    // keeps polling and the server makes room. sent no longer changes from here on, so the reader
    // can use its size without a lock.
    std::thread reader([&] {
        while (received.size() < sent.size()) {
            auto m = conn.recv(3s);
            // A three-second silence ends the loop, so a missing frame shows up as a failed
            // comparison and not as a hang.
            if (!m) break;
            received.push_back(std::get<ClientMessage::Chat>(m->value).text);
        }
    });
    ASSERT_TRUE(poll_until(net, [&] { return net.unsent.empty(); }));
    // received belongs to the reader until this join; only afterwards may it be compared.
    reader.join();
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(net.send({ClientMessage::Chat{"after"}}));
    EXPECT_EQ(conn.recv(2s), ClientMessage{ClientMessage::Chat{"after"}});
}

TEST(NetClientDisconnect, SaysLogoutAndKeepsInboxAndError) {
    NetClient net;
    auto [server, conn] = connect_scripted(net);
    ASSERT_TRUE(conn.send({ServerMessage::ConnectOk{}}));
    ASSERT_TRUE(poll_until(net, [&] { return !net.inbox.empty(); }));
    net.error = "kept";
    net.disconnect();
    EXPECT_FALSE(net.connected);
    EXPECT_FALSE(net.stream.has_value());
    EXPECT_EQ(net.inbox.size(), 1u);
    EXPECT_EQ(net.error, "kept");
    // The client has already dropped its stream, yet Logout arrives: TCP delivers bytes written
    // before an orderly close ahead of the close itself.
    EXPECT_EQ(conn.recv(2s), ClientMessage{ClientMessage::Logout{}});
    EXPECT_TRUE(conn.wait_closed(2s));
}

} // namespace
} // namespace client::net
