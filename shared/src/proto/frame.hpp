#pragma once
// Frames: a 4-byte big-endian body length, then one message body.
//
// write_message sends one message as one frame through a single whole-buffer write.
// read_into drains a non-blocking stream into the caller's receive buffer. decode_frames cuts
// every complete frame off the front of that buffer and decodes it; a frame whose body does not
// decode is dropped silently and an incomplete frame stays for later. The functions keep no
// state. The frame reader sets no bound of its own on a frame's declared length.
#include "proto/byte_stream.hpp"
#include "proto/codec.hpp"
#include "proto/message.hpp"
#include "proto/wire.hpp"
#include "util/result.hpp"

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

namespace shared::proto {

// Size of the scratch area read_into reads through.
inline constexpr std::size_t read_chunk_size = 8192;

// The 4-byte length prefix of a body of `body_size` bytes; none when it does not fit 32 bits.
std::optional<std::uint32_t> frame_length(std::uint64_t body_size);

// The whole frame of one message: length prefix, then body. Empty when the body is too large
// for the length field.
Bytes encode_frame(const ClientMessage& message);
Bytes encode_frame(const ServerMessage& message);

// Writes one message as one frame; returns the stream's write error, if any. A body too large
// for the length field is refused with std::errc::message_size rather than sent with a wrong
// length.
std::error_code write_message(ByteStream& stream, const ClientMessage& message);
std::error_code write_message(ByteStream& stream, const ServerMessage& message);

// Appends every byte that has arrived to `buffer`. True: still open, nothing more waiting;
// false: the peer closed; or the read error. Bytes appended before the return stay in `buffer`.
Result<bool, std::error_code> read_into(ByteStream& stream, Bytes& buffer);

// Memory bounds for decode_frames; both unlimited by default.
struct DecodeLimits {
    // Memory one decoded message may take (its own size not counted); a message over it is
    // dropped like any frame that does not decode.
    std::size_t message_budget = Reader::unlimited;
    // Memory all messages of one call may take together, their own sizes counted; once it is
    // reached the remaining frames stay in the buffer for the next call.
    std::size_t batch_budget = Reader::unlimited;
};

// What decode_frames dropped, for callers that report it.
struct DecodeReport {
    std::size_t undecodable = 0; // frames dropped because their body did not decode
    std::size_t over_budget = 0; // of those, frames dropped for their message budget
    bool batch_full = false;     // complete frames were left for the next call
};

// Removes every complete frame from the front of `buffer` (up to the batch budget) and returns
// the messages of those that decode, in arrival order (ServerMessage unless asked for
// ClientMessage). A message decodes into one of `spares` of its kind, when there is one (taken
// out of the list), so that it reuses that message's storage; what it decodes to is the same.
template <class M = ServerMessage>
std::vector<M> decode_frames(Bytes& buffer, const DecodeLimits& limits = {},
                             DecodeReport* report = nullptr, std::vector<M>* spares = nullptr);

} // namespace shared::proto
