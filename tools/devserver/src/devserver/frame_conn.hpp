#pragma once
// One server-side connection speaking frames over a blocking loopback socket.
//
// What: send server messages (or raw bytes, for malformed-frame tests), receive the client's
// messages with a timeout, see the client close. A frame announcing more than `max_frame`
// bytes ends the connection (no bound unless set). Not: game rules (see game_rules.hpp).

#include "net/socket.hpp"
#include "proto/message.hpp"
#include "proto/wire.hpp"

#include <chrono>
#include <deque>
#include <limits>
#include <optional>
#include <span>

namespace devserver {

class FrameConn {
public:
    explicit FrameConn(client::net::TcpStream stream) : stream_(std::move(stream)) {}

    // Writes one message as one frame; false when the write failed.
    bool send(const shared::proto::ServerMessage& message);
    // Writes bytes exactly as given.
    bool send_raw(std::span<const std::uint8_t> bytes);
    // The next decodable client message, waiting up to `timeout`; none on timeout or close.
    std::optional<shared::proto::ClientMessage> recv(std::chrono::milliseconds timeout);
    // Waits up to `timeout` for the client to close; true once it has.
    bool wait_closed(std::chrono::milliseconds timeout);
    // Closes the socket.
    void close() { stream_.close(); }
    bool is_open() const { return stream_.is_open(); }
    client::net::TcpStream& stream() { return stream_; }

    // Largest frame body accepted from the peer.
    std::size_t max_frame = std::numeric_limits<std::size_t>::max();

private:
    // Reads what is waiting (up to `timeout`) and decodes complete frames; false on close.
    bool pump(std::chrono::milliseconds timeout);

    client::net::TcpStream stream_;
    shared::proto::Bytes buf_;
    std::deque<shared::proto::ClientMessage> queue_;
    bool eof_ = false;
};

} // namespace devserver
