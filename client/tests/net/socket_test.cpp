/*
 * Exercises the socket layer over real loopback TCP: turning text into addresses, then connecting,
 * then reading and writing. The I/O tests get both ends of one connection from connected_pair()
 * and run them on a single thread, so a call that blocks for the other end would hang the test.
 * Failures come back as values, either an error text or an IoStatus, and the tests check these.
 */
#include "net/socket.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace client::net {
namespace {

using namespace std::chrono_literals;

// A host name whose over-long label fails inside the resolver, so no lookup leaves the machine.
std::string unresolvable_host() {
    // DNS allows 63 bytes in a label, so 70 is over the limit whatever the suffix.
    return std::string(70, 'a') + ".invalid";
}

TEST(SocketResolve, RejectsMalformedAndUnknownAddresses) {
    struct Case {
        std::string address;
        // Empty when the wording is left open; the case then only needs some non-empty message.
        std::string error;
    };
    // 65536 is one past the largest 16-bit port, and the twenty-digit number overflows even 64
    // bits, so both must end as a port error and not wrap round to a usable value.
    const std::vector<Case> cases = {
        {"127.0.0.1", "invalid socket address"},
        {"127.0.0.1:", "invalid port value"},
        {"127.0.0.1:65536", "invalid port value"},
        {"127.0.0.1:-1", "invalid port value"},
        {"127.0.0.1:99999999999999999999", "invalid port value"},
        {unresolvable_host() + ":25000", ""},
    };
    for (const auto& c : cases) {
        const auto r = resolve(c.address);
        // error() may only be read on a failed result, so this check has to stop the test.
        ASSERT_FALSE(r.has_value()) << c.address;
        EXPECT_FALSE(r.error().empty()) << c.address;
        if (!c.error.empty()) {
            EXPECT_EQ(r.error(), c.error) << c.address;
        }
    }
}

TEST(SocketResolve, UnknownNameGivesTheResolverTextsOfLinux) {
    // The player reads the same words on Windows as on Linux for a name that does not resolve.
    const auto r = resolve(unresolvable_host() + ":25000");
    ASSERT_FALSE(r.has_value());
    // Which text appears depends on how the local resolver classifies the failure, so one of three
    // is enough.
    EXPECT_THAT(r.error(), ::testing::AnyOf("Name or service not known",
                                            "Temporary failure in name resolution",
                                            "No address associated with hostname"));
}

TEST(SocketResolve, KeepsPortAndAcceptsBracketedIpv6) {
    const auto v4 = resolve("127.0.0.1:25000");
    ASSERT_TRUE(v4.has_value());
    ASSERT_EQ(v4->size(), 1u);
    EXPECT_EQ(to_string(v4->front()), "127.0.0.1:25000");
    const auto zeros = resolve("127.0.0.1:0025000");
    ASSERT_TRUE(zeros.has_value()) << "a port with leading zeros is still a port";
    EXPECT_EQ(to_string(zeros->front()), "127.0.0.1:25000");
    const auto v6 = resolve("[::1]:7000");
    ASSERT_TRUE(v6.has_value());
    ASSERT_FALSE(v6->empty());
    // The brackets must come back in the text, or the port could not be told from the last group
    // of the address.
    EXPECT_EQ(to_string(v6->front()), "[::1]:7000");
}

// Both ends of one connection and the listener that made it. Members are destroyed in reverse
// order, so the streams go before the listener.
struct Pair {
    TcpListener listener;
    TcpStream client;
    TcpStream server;
};

// Connects before accepting, on one thread: the kernel completes the handshake through the
// backlog, so connecting does not need an accept call to be waiting. ASSERT macros cannot be used
// here because they need a function that returns void.
Pair connected_pair() {
    Pair p;
    // Port 0 lets the system pick a free port, which local_port() then reports for the address
    // below.
    auto l = listen_tcp("127.0.0.1", 0, 8);
    EXPECT_TRUE(l.has_value());
    p.listener = std::move(*l);
    const auto addr = resolve("127.0.0.1:" + std::to_string(local_port(p.listener)));
    auto c = connect_with_timeout(addr->front(), 2s);
    EXPECT_TRUE(c.has_value());
    p.client = std::move(*c);
    auto s = accept_with_timeout(p.listener, 2s);
    EXPECT_TRUE(s.has_value());
    p.server = std::move(*s);
    return p;
}

TEST(SocketConnect, RefusedPortGivesSystemText) {
    // Bind a port, then free it, so nothing listens there.
    std::uint16_t port = 0;
    {
        auto l = listen_tcp("127.0.0.1", 0, 1);
        ASSERT_TRUE(l.has_value());
        port = local_port(*l);
    }
    const auto addr = resolve("127.0.0.1:" + std::to_string(port));
    const auto r = connect_with_timeout(addr->front(), 2s);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Connection refused");
}

TEST(SocketConnect, TimesOutWhenTheBacklogIsFull) {
    auto l = listen_tcp("127.0.0.1", 0, 0);
    ASSERT_TRUE(l.has_value());
    const auto addr = resolve("127.0.0.1:" + std::to_string(local_port(*l)));
    // Fill the accept queue; the kernel then drops further handshakes silently.
    std::vector<TcpStream> fillers;
    // The first timeout ends the loop and passes the test, so at most one connect waits out its
    // 200 ms; eight connects without one fail it.
    for (int i = 0; i < 8; ++i) {
        auto c = connect_with_timeout(addr->front(), 200ms);
        if (!c.has_value()) {
            EXPECT_EQ(c.error(), "Connection timed out");
            return;
        }
        fillers.push_back(std::move(*c));
    }
    FAIL() << "the listener never stopped answering";
}

TEST(SocketIo, ReadTellsDataWouldBlockAndClosedApart) {
    Pair p = connected_pair();
    // A blocking read could wait forever here, as the data is sent later by this same thread.
    ASSERT_TRUE(set_nonblocking(p.client));
    std::array<std::uint8_t, 16> buf{};
    EXPECT_EQ(read_some(p.client, buf).status, IoStatus::WouldBlock);

    const std::array<std::uint8_t, 3> hello = {1, 2, 3};
    const auto w = write_all(p.server, hello);
    EXPECT_EQ(w.status, IoStatus::Ok);
    EXPECT_EQ(w.written, 3u);
    // Data need not have arrived when write_all returns, so reading at once could still give
    // WouldBlock.
    ASSERT_TRUE(wait_readable(p.client, 2s));
    const auto r = read_some(p.client, buf);
    EXPECT_EQ(r.status, IoStatus::Ok);
    EXPECT_EQ(r.count, 3u);

    p.server.close();
    // The end of the stream also makes a socket readable; only the read that follows tells it from
    // data.
    ASSERT_TRUE(wait_readable(p.client, 2s));
    EXPECT_EQ(read_some(p.client, buf).status, IoStatus::Closed);
}

TEST(SocketIo, WriteAfterPeerClosedReportsAnErrorInsteadOfKillingTheProcess) {
    Pair p = connected_pair();
    p.server.close();
    std::vector<std::uint8_t> chunk(64 * 1024, 7);
    // Has to start with status Ok for the loop below to run at all.
    WriteResult w;
    // The first write may still be accepted; a later one hits the reset connection.
    for (int i = 0; i < 50 && w.status == IoStatus::Ok; ++i)
        w = write_all(p.client, chunk);
    // On POSIX a write to a broken connection raises SIGPIPE by default, which would end the
    // process before this check.
    EXPECT_EQ(w.status, IoStatus::Error);
    EXPECT_FALSE(w.error.empty());
}

TEST(SocketIo, FullSendBufferStopsAWholeWriteWithWouldBlock) {
    Pair p = connected_pair();
    ASSERT_TRUE(set_nonblocking(p.client));
    // The peer never reads, and 64 MiB is far more than loopback socket buffers usually hold, so
    // the write must stop part way.
    std::vector<std::uint8_t> big(64 * 1024 * 1024, 1);
    const auto w = write_all(p.client, big);
    EXPECT_EQ(w.status, IoStatus::WouldBlock);
    EXPECT_GT(w.written, 0u);
    EXPECT_LT(w.written, big.size());
}

} // namespace
} // namespace client::net
