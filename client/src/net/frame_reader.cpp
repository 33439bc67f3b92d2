#include "net/frame_reader.hpp"

#include <algorithm>
#include <array>

namespace client::net {
namespace {

// Walks frame headers from `scan`; false when one announces more than `cap` body bytes.
bool frames_within_cap(const shared::proto::Bytes& buf, std::size_t& scan, std::size_t cap) {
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

} // namespace

ReceiveEnd receive(shared::proto::Bytes& buf, const ReadSource& read, std::size_t max_frame) {
    std::array<std::uint8_t, shared::proto::read_chunk_size> scratch{};
    std::size_t scanned = 0;
    // Past one whole frame of the largest size the rest waits in the socket, so a peer that
    // never stops sending can neither grow the buffer nor keep one frame reading forever.
    const std::size_t enough = max_frame + 4;
    while (buf.size() < enough) {
        const ReadResult r = read(scratch);
        if (r.status == IoStatus::Ok) {
            const std::size_t n = std::min(r.count, scratch.size());
            buf.insert(buf.end(), scratch.begin(),
                       scratch.begin() + static_cast<std::ptrdiff_t>(n));
            if (!frames_within_cap(buf, scanned, max_frame)) return ReceiveEnd::FrameTooLarge;
            continue;
        }
        if (r.status == IoStatus::Interrupted) continue;
        if (r.status == IoStatus::WouldBlock) break;
        return ReceiveEnd::Closed;
    }
    return ReceiveEnd::Drained;
}

} // namespace client::net
