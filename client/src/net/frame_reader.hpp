#pragma once
// The receiving half of the connection: socket bytes into the receive buffer, frames out.
//
// What: `receive` reads chunks from a source until it would block, the buffer holds enough for
// the largest frame, or the source ends, and checks every frame header as it arrives: a frame
// announcing more than the cap is refused at once instead of being buffered. The caller then
// decodes the complete frames with decode_frames under its memory budgets (NetClient holds
// the bounds). The buffer thus never holds much more than one frame of the largest size.
// Not: the socket itself (the source is any read function) or what happens to the connection.
// Use: as net_poll does; the fuzz target drives it with a source of arbitrary chunks.

#include "net/socket.hpp"
#include "proto/frame.hpp"

#include <cstddef>
#include <functional>
#include <span>

namespace client::net {

// Reads up to `into.size()` bytes, as read_some does.
using ReadSource = std::function<ReadResult(std::span<std::uint8_t>)>;

enum class ReceiveEnd : std::uint8_t {
    Drained,       // the source has nothing more now (or the buffer is full): still open
    Closed,        // the peer closed, or a read failed
    FrameTooLarge, // a frame header announced more than the cap
};

// Appends what the source has to `buf`, checking every frame header against `max_frame`.
// Stops reading once `buf` holds max_frame + 4 bytes (one whole frame of the largest size).
ReceiveEnd receive(shared::proto::Bytes& buf, const ReadSource& read, std::size_t max_frame);

} // namespace client::net
