// Fuzz target for the client's own frame reader (client/src/net/frame_reader): the socket side
// that NetClient runs every frame, fed arbitrary bytes in arbitrary chunks, with would-block and
// interrupted reads between them, then decoded under memory budgets as a poll does.
// The first input bytes choose the frame cap, the budgets and the chunk sizes; the rest is what
// the "server" sends. Checks: nothing crashes; the receive buffer never holds more than one
// frame of the largest size plus one read; "frame too large" is reported exactly when a header
// announces more than the cap; a poll whose budget is not exhausted leaves no complete frame.
#include "net/frame_reader.hpp"
#include "proto/codec.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using client::net::IoStatus;
using client::net::ReadResult;
using client::net::ReceiveEnd;
using shared::proto::Bytes;

std::uint64_t header_at(const Bytes& buf, std::size_t at) {
    return (std::uint64_t{buf[at]} << 24) | (std::uint64_t{buf[at + 1]} << 16) |
           (std::uint64_t{buf[at + 2]} << 8) | buf[at + 3];
}

// True when some complete or partial header in `buf` announces more than `cap`.
bool has_oversized_header(const Bytes& buf, std::size_t cap) {
    std::size_t at = 0;
    while (buf.size() - at >= 4) {
        const std::uint64_t n = header_at(buf, at);
        if (n > cap) return true;
        if (buf.size() - at - 4 < n) return false;
        at += 4 + static_cast<std::size_t>(n);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t max_frame = 1 + std::size_t{data[0]} * 16; // 1 .. 4081 bytes
    shared::proto::DecodeLimits limits;
    limits.message_budget = std::size_t{data[1]} * 64; // 0 .. 16 KiB
    limits.batch_budget = data[2] == 0 ? shared::proto::Reader::unlimited
                                       : std::size_t{data[2]} * 256; // some polls stop early
    std::uint32_t rng = data[3] * 2654435761u + 1;
    const std::span<const std::uint8_t> wire(data + 4, size - 4);

    std::size_t sent = 0;
    const client::net::ReadSource source = [&](std::span<std::uint8_t> into) {
        rng = rng * 1664525u + 1013904223u;
        const std::uint32_t roll = rng >> 24;
        if (roll < 24) return ReadResult{IoStatus::WouldBlock, 0, {}};
        if (roll < 40) return ReadResult{IoStatus::Interrupted, 0, {}};
        if (sent == wire.size()) return ReadResult{IoStatus::Closed, 0, {}};
        const std::size_t n =
            std::min({into.size(), wire.size() - sent, std::size_t{1} + roll * 9});
        std::copy_n(wire.data() + sent, n, into.data());
        sent += n;
        return ReadResult{IoStatus::Ok, n, {}};
    };

    Bytes buf;
    for (int poll = 0; poll < 10000; ++poll) {
        const ReceiveEnd end = client::net::receive(buf, source, max_frame);
        if (buf.size() > max_frame + 4 + shared::proto::read_chunk_size) std::abort();
        if ((end == ReceiveEnd::FrameTooLarge) != has_oversized_header(buf, max_frame))
            std::abort();
        if (end != ReceiveEnd::Drained) break;
        shared::proto::DecodeReport report;
        (void)shared::proto::decode_frames<shared::proto::ServerMessage>(buf, limits, &report);
        if (report.over_budget > report.undecodable) std::abort();
        if (!report.batch_full && buf.size() >= 4 && header_at(buf, 0) + 4 <= buf.size())
            std::abort(); // a complete frame was left behind
    }
    return 0;
}
