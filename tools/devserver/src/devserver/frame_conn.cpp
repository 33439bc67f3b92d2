/*
 * Carries messages in both directions over one stream. Received bytes collect in a buffer;
 * complete frames are decoded out of it into a queue, which recv empties before it reads the
 * socket again. recv and wait_closed both read through pump, so a message that arrives during
 * wait_closed stays queued for a later recv. Once the end of the stream has been noted, pump reads
 * no further, but queued messages can still be taken.
 */
#include "devserver/frame_conn.hpp"

#include "proto/frame.hpp"

#include <array>

namespace devserver {

using client::net::IoStatus;

bool FrameConn::send(const shared::proto::ServerMessage& message) {
    return send_raw(shared::proto::encode_frame(message));
}

bool FrameConn::send_raw(std::span<const std::uint8_t> bytes) {
    if (!stream_.is_open()) return false;
    return client::net::write_all(stream_, bytes).status == IoStatus::Ok;
}

bool FrameConn::pump(std::chrono::milliseconds timeout) {
    if (eof_ || !stream_.is_open()) return false;
    // A timeout is not a close: true tells the caller the connection is still usable.
    if (!client::net::wait_readable(stream_, timeout)) return true;
    std::array<std::uint8_t, 8192> chunk{};
    const auto r = client::net::read_some(stream_, chunk);
    if (r.status == IoStatus::Ok) {
        buf_.insert(buf_.end(), chunk.begin(),
                    chunk.begin() + static_cast<std::ptrdiff_t>(r.count));
        for (auto& m : shared::proto::decode_frames<shared::proto::ClientMessage>(buf_)) {
            queue_.push_back(std::move(m));
        }
        // What is left is one incomplete frame; refuse to wait for one beyond the bound.
        if (buf_.size() >= 4) {
            // The length prefix is big-endian: bytes 0, 1, 0, 1 announce 65537, one more than a
            // max_frame of 65536 allows. Widening before the shift keeps a high first byte out of
            // the sign bit of an int.
            const std::size_t announced = std::size_t{buf_[0]} << 24 | std::size_t{buf_[1]} << 16 |
                                          std::size_t{buf_[2]} << 8 | std::size_t{buf_[3]};
            if (announced > max_frame) {
                eof_ = true;
                stream_.close();
                return false;
            }
        }
        return true;
    }
    if (r.status == IoStatus::Interrupted || r.status == IoStatus::WouldBlock) return true;
    eof_ = true;
    return false;
}

std::optional<shared::proto::ClientMessage> FrameConn::recv(std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so reads that bring only part of a frame do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (queue_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pump(left)) break;
    }
    if (queue_.empty()) return std::nullopt;
    auto m = std::move(queue_.front());
    queue_.pop_front();
    return m;
}

bool FrameConn::wait_closed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!eof_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Fractions of a millisecond are cut off, so a timeout of zero reads nothing and just
        // reports whether an earlier read saw the end.
        if (left.count() <= 0) break;
        pump(left);
    }
    return eof_;
}

} // namespace devserver
