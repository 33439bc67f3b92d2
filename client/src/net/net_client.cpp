#include "net/net_client.hpp"

#include "engine/log/log.hpp"

#include "net/frame_reader.hpp"
#include "proto/frame.hpp"

#include <array>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace client::net {
namespace {

using shared::proto::Bytes;

// Ends the connection with an error text for the dispatcher.
void lose_connection(NetClient& net, std::string_view text) {
    net.stream.reset();
    net.connected = false;
    net.unsent.clear();
    net.error = std::string(text);
}

// Finishes a frame the socket cut short; true when nothing is left over.
bool flush_unsent(NetClient& net) {
    if (net.unsent.empty()) return true;
    const WriteResult w = write_all(*net.stream, net.unsent);
    if (w.status == IoStatus::Ok) {
        net.unsent.clear();
        return true;
    }
    if (w.status == IoStatus::WouldBlock) {
        net.unsent.erase(net.unsent.begin(),
                         net.unsent.begin() + static_cast<std::ptrdiff_t>(w.written));
        return false;
    }
    // The stream is broken mid-frame; make the next read report it.
    shutdown_both(*net.stream);
    net.unsent.clear();
    return false;
}

// Picks up the worker's result, or gives up once the attempt has run too long.
void poll_connect(NetClient& net) {
    std::optional<ConnectResult> result;
    std::optional<std::string> failure;
    if (!net.pending) {
        failure = "connect lost";
    } else if (net.pending->try_receive(result) == ChannelPoll::Closed) {
        failure = "connect worker died";
    }

    if (net.connect_started && net.now() - *net.connect_started > net.give_up_after) {
        net.connecting = false;
        net.pending.reset();
        net.error = std::string(timed_out_text);
        return; // a stream that came too late is closed with `result`
    }
    if (!result && !failure) return;

    net.connecting = false;
    net.pending.reset();
    if (failure) {
        net.error = *failure;
    } else if (!result->has_value()) {
        net.error = result->error();
    } else if (!set_nonblocking(result->value())) {
        net.error = std::string(setup_failed_text);
    } else {
        net.stream = std::move(result->value());
        net.connected = true;
    }
}

// Drains the socket into the receive buffer and decodes the complete frames.
void poll_stream(NetClient& net) {
    flush_unsent(net);
    TcpStream& stream = *net.stream;
    const ReceiveEnd end = receive(
        net.read_buf, [&](std::span<std::uint8_t> into) { return read_some(stream, into); },
        net.max_frame);
    if (end == ReceiveEnd::FrameTooLarge) {
        bounds::log_excess(net.excess, bounds::Excess::FrameTooLarge,
                           "a frame longer than the frame cap ended the connection");
        lose_connection(net, frame_too_large_text);
        return;
    }
    if (end == ReceiveEnd::Closed) {
        // What arrived with the close stays undecoded until the next disconnect.
        lose_connection(net, connection_lost_text);
        return;
    }
    shared::proto::DecodeReport report;
    auto messages = shared::proto::decode_frames<shared::proto::ServerMessage>(
        net.read_buf, net.decode_limits, &report, &net.spares);
    if (report.over_budget > 0)
        bounds::log_excess(net.excess, bounds::Excess::MessageOverBudget,
                           "a message over its decoding memory budget was dropped");
    for (auto& m : messages)
        net.inbox.push_back(std::move(m));
}

} // namespace

void NetClient::connect(const std::string& address) {
    error.reset();
    disconnect();
    connecting = true;
    connect_started = now();
    auto [sender, receiver] = make_connect_channel();
    pending.emplace(std::move(receiver));
    try {
        std::thread(connect_worker, address, std::move(sender), connect_timeout).detach();
    } catch (const std::system_error&) {
        engine::log::error("net", "failed to spawn thread");
        std::abort();
    }
}

bool NetClient::send(const shared::proto::ClientMessage& message) {
    if (!stream) return false;
    if (!flush_unsent(*this)) return false;
    const Bytes frame = shared::proto::encode_frame(message);
    if (frame.empty()) return false;
    const WriteResult w = write_all(*stream, frame);
    if (w.status == IoStatus::Ok) return true;
    if (w.written == 0) return false; // still at a frame boundary: simply dropped
    if (w.status == IoStatus::WouldBlock) {
        // Part of the frame is out; the rest goes before any later frame.
        unsent.assign(frame.begin() + static_cast<std::ptrdiff_t>(w.written), frame.end());
        return true;
    }
    shutdown_both(*stream);
    return false;
}

void NetClient::disconnect() {
    if (connected && stream)
        send(shared::proto::ClientMessage{shared::proto::ClientMessage::Logout{}});
    stream.reset();
    connecting = false;
    connected = false;
    pending.reset();
    connect_started.reset();
    read_buf.clear();
    unsent.clear();
}

void net_poll(NetClient& net) {
    if (net.connecting) {
        poll_connect(net);
    } else if (net.connected && net.stream) {
        poll_stream(net);
    }
}

} // namespace client::net
