/*
 * Covers how the outcome of a connection attempt travels from a worker to the client: a channel
 * that carries one ConnectResult, connect_first walking a list of addresses, and connect_worker
 * reporting through the channel. The sockets are real ones on the loopback interface, with port 0
 * letting the system pick a free port.
 */
#include "net/connect_channel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

namespace client::net {
namespace {

using namespace std::chrono_literals;

TEST(ConnectChannel, DeliversOnceThenReportsClosed) {
    auto [tx, rx] = make_connect_channel();
    std::optional<ConnectResult> got;
    EXPECT_EQ(rx.try_receive(got), ChannelPoll::Empty);
    tx.send(util::Error{"boom"});
    ASSERT_EQ(rx.try_receive(got), ChannelPoll::Ready);
    EXPECT_EQ(got->error(), "boom");
    // tx is still in scope, so Closed comes from the single value having been taken, not from the
    // sender's destruction.
    EXPECT_EQ(rx.try_receive(got), ChannelPoll::Closed);
}

TEST(ConnectChannel, SenderDroppedWithoutValueIsClosed) {
    auto [tx, rx] = make_connect_channel();
    { ConnectSender gone = std::move(tx); }
    std::optional<ConnectResult> got;
    EXPECT_EQ(rx.try_receive(got), ChannelPoll::Closed);
}

TEST(ConnectChannel, StreamSentToAGoneReceiverIsClosed) {
    auto listener = listen_tcp("127.0.0.1", 0, 4);
    ASSERT_TRUE(listener.has_value());
    const auto addr = resolve("127.0.0.1:" + std::to_string(local_port(*listener)));
    auto stream = connect_with_timeout(addr->front(), 2s);
    ASSERT_TRUE(stream.has_value());
    auto server = accept_with_timeout(*listener, 2s);
    ASSERT_TRUE(server.has_value());

    auto [tx, rx] = make_connect_channel();
    { ConnectReceiver gone = std::move(rx); }
    // With no receiver left, sending has to destroy the stream; the server end then becomes
    // readable and reports the close.
    tx.send(std::move(stream));
    ASSERT_TRUE(wait_readable(*server, 2s));
    std::array<std::uint8_t, 4> buf{};
    EXPECT_EQ(read_some(*server, buf).status, IoStatus::Closed);
}

TEST(ConnectFirst, TriesAtMostFourAddresses) {
    auto open = listen_tcp("127.0.0.1", 0, 4);
    ASSERT_TRUE(open.has_value());
    std::uint16_t refused_port = 0;
    {
        auto l = listen_tcp("127.0.0.1", 0, 1);
        // The listener closes at the end of this block, leaving a port number that refuses
        // connections.
        refused_port = local_port(*l);
    }
    std::vector<SocketAddress> addrs;
    for (int i = 0; i < 4; ++i) {
        addrs.push_back(resolve("127.0.0.1:" + std::to_string(refused_port))->front());
    }
    addrs.push_back(resolve("127.0.0.1:" + std::to_string(local_port(*open)))->front());

    const auto five = connect_first(addrs, 1s);
    ASSERT_FALSE(five.has_value()) << "the fifth address must not be tried";
    EXPECT_EQ(five.error(), "Connection refused");

    // Dropping one refusing address moves the open one from fifth to fourth place, within the
    // limit.
    addrs.erase(addrs.begin());
    EXPECT_TRUE(connect_first(addrs, 1s).has_value());
    EXPECT_EQ(connect_first({}, 1s).error(), "no addresses resolved");
}

TEST(ConnectWorker, ReportsResolverTextThroughTheChannel) {
    auto [tx, rx] = make_connect_channel();
    // A DNS label holds at most 63 characters, so 70 cannot resolve. join lets the worker finish
    // before the single poll below.
    std::thread(connect_worker, std::string(70, 'a') + ".invalid:25000", std::move(tx), 1s).join();
    std::optional<ConnectResult> got;
    ASSERT_EQ(rx.try_receive(got), ChannelPoll::Ready);
    ASSERT_FALSE(got->has_value());
    EXPECT_FALSE(got->error().empty());
}

} // namespace
} // namespace client::net
