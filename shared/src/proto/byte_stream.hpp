#pragma once
// ByteStream: the seam between the frame functions and whatever carries the bytes.
//
// A non-blocking TCP socket implements it in the client; tests use an in-memory stream. Errors
// are std::error_code values; read_some reports "no data waiting now" as
// std::errc::operation_would_block (or resource_unavailable_try_again) and a signal
// interruption as std::errc::interrupted, exactly as the socket calls do.
#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>

namespace shared::proto {

// Outcome of one read: `count` bytes, 0 meaning the peer closed, unless `error` is set.
struct ReadOutcome {
    std::size_t count = 0;
    std::error_code error;
};

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Reads up to `into.size()` bytes without waiting.
    virtual ReadOutcome read_some(std::span<std::uint8_t> into) = 0;

    // Writes every byte of `bytes`, retrying interrupted writes; stops at the first other error.
    virtual std::error_code write_all(std::span<const std::uint8_t> bytes) = 0;
};

} // namespace shared::proto
