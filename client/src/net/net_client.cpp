#include "net/net_client.hpp"

#include "engine/log/log.hpp"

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

// Walks frame headers from `scan`; false when one announces more than `cap` body bytes.
bool frames_within_cap(const Bytes& buf, std::size_t& scan, std::size_t cap) {
    while (buf.size() - scan >= 4) {
        const std::uint64_t n = (std::uint64_t{buf[scan]} << 24) |
                                (std::uint64_t{buf[scan + 1]} << 16) |
                                (std::uint64_t{buf[scan + 2]} << 8) | buf[scan + 3];
        if (n > cap) return false;
        if (buf.size() - scan - 4 < n) break;
        scan += 4 + static_cast<std::size_t>(n);
    }
    return true;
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

// Drains the socket into the receive buffer and decodes every complete frame.
void poll_stream(NetClient& net) {
    flush_unsent(net);
    std::array<std::uint8_t, shared::proto::read_chunk_size> scratch{};
    std::size_t scan = 0;
    std::size_t taken = 0;
    // A peer that never stops sending must not keep one frame reading forever: past the budget
    // the rest waits in the socket for the next frame.
    while (taken < net.max_read_per_poll) {
        const ReadResult r = read_some(*net.stream, scratch);
        if (r.status == IoStatus::Ok) {
            net.read_buf.insert(net.read_buf.end(), scratch.begin(),
                                scratch.begin() + static_cast<std::ptrdiff_t>(r.count));
            taken += r.count;
            if (!frames_within_cap(net.read_buf, scan, net.max_frame)) {
                lose_connection(net, frame_too_large_text);
                return;
            }
            continue;
        }
        if (r.status == IoStatus::Interrupted) continue;
        if (r.status == IoStatus::WouldBlock) break;
        // Closed or failed: what arrived with it stays undecoded until the next disconnect.
        lose_connection(net, connection_lost_text);
        return;
    }
    auto messages = shared::proto::decode_frames<shared::proto::ServerMessage>(net.read_buf);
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
