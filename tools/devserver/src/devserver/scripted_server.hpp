#pragma once
// A loopback listener for tests that script both sides of a conversation: the test accepts the
// client's connection, reads what it sent and decides what goes back.

#include "devserver/frame_conn.hpp"
#include "net/socket.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace devserver {

class ScriptedServer {
public:
    // Listens on 127.0.0.1 at a free port; none when that fails.
    static std::optional<ScriptedServer> start(int backlog = 16);

    std::uint16_t port() const { return client::net::local_port(listener_); }
    // "127.0.0.1:<port>", ready for a client's connect.
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
    // The next client connection, waiting up to `timeout`.
    std::optional<FrameConn> accept(std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Stops listening; later connects are refused.
    void close() { listener_.close(); }

private:
    explicit ScriptedServer(client::net::TcpListener l) : listener_(std::move(l)) {}
    client::net::TcpListener listener_;
};

} // namespace devserver
