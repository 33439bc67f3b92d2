#pragma once
// The connection to the game server.
//
// What: `NetClient` owns the one TCP stream. `connect` starts a detached worker that resolves
// and connects in the background; `net_poll` (run once per frame) picks up its result, gives up
// after 10 s, drains the socket and decodes complete frames into `inbox`; `send` writes one
// request as one frame; `disconnect` says goodbye and closes. Failures land in `error` as text.
// Not: applying messages (dispatch does that) or retrying.
// Use: call `net_poll` every frame, then take `error` / `inbox`. Send only through `send`, so a
// frame cut short by a full socket buffer is finished before the next one starts.
//
// Bounds against a hostile server: frames announcing more than `max_frame` bytes end the
// connection with "Frame too large" rather than being buffered; the receive buffer holds about
// one frame of that size at most (the rest waits in the socket); a message whose decoded form
// needs more than `decode_limits.message_budget` is dropped like any frame that does not
// decode, with the connection kept; and one poll decodes messages worth at most
// `decode_limits.batch_budget`, leaving later frames for the next frame.

#include "bounds/excess_log.hpp"
#include "net/connect_channel.hpp"
#include "net/socket.hpp"
#include "proto/frame.hpp"
#include "proto/message.hpp"
#include "proto/wire.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace client::net {

using Clock = std::chrono::steady_clock;

inline constexpr std::string_view connection_lost_text = "Connection lost";
inline constexpr std::string_view timed_out_text = "connection timed out";
inline constexpr std::string_view setup_failed_text = "socket setup failed";
inline constexpr std::string_view frame_too_large_text = "Frame too large";

// Largest frame body accepted. The largest message a real server sends is its world snapshot:
// a busy world (500 characters, 2,000 mobs, 50 vendors, 100 chat lines) is about 0.2 MB on
// the wire, so 4 MiB leaves twenty times that.
inline constexpr std::size_t max_frame_bytes = std::size_t{4} << 20;
// Memory one decoded message may take. That busy world decodes to about 1 MB; 16 MiB also lets
// a frame at the cap full of names and chat text through (texts decode 1:1).
inline constexpr std::size_t message_memory_budget = std::size_t{16} << 20;
// Memory the messages decoded in one poll may take together; later frames wait a frame.
inline constexpr std::size_t poll_memory_budget = std::size_t{32} << 20;

struct NetClient {
    std::optional<ConnectReceiver> pending;
    shared::proto::Bytes read_buf;
    std::vector<shared::proto::ServerMessage> inbox;
    // Messages already applied (dispatch hands back a world state): decoding reuses their
    // storage for the next messages of their kind.
    std::vector<shared::proto::ServerMessage> spares;
    std::optional<std::string> error;
    std::optional<Clock::time_point> connect_started;
    std::optional<TcpStream> stream;
    bool connecting = false;
    bool connected = false;

    // The rest of a frame the socket did not take at once; sent before anything else.
    shared::proto::Bytes unsent;

    // Per-address connect timeout of the worker.
    std::chrono::milliseconds connect_timeout{4000};
    // How long a connect attempt may take before it is abandoned.
    std::chrono::milliseconds give_up_after{10000};
    // Largest frame body accepted from the server.
    std::size_t max_frame = max_frame_bytes;
    // Memory budgets for decoding, per message and per poll.
    shared::proto::DecodeLimits decode_limits{message_memory_budget, poll_memory_budget};
    // Kinds of excess already logged.
    bounds::ExcessLog excess;
    // Monotonic clock; tests replace it.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

    // Drops any connection or attempt and starts a new attempt at "host:port".
    void connect(const std::string& address);
    // Writes one message as one frame; false without a stream or when nothing could be sent.
    bool send(const shared::proto::ClientMessage& message);
    // Sends Logout on an open connection, closes it and abandons any attempt.
    void disconnect();
};

// One frame's network work: connect result, give-up timer, reads and frame decoding.
void net_poll(NetClient& net);

} // namespace client::net
