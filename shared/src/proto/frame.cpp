/*
 * Sending measures the body, builds length and body in one buffer and hands that to the stream in
 * one call. Receiving is split in two: read_into appends raw bytes to the caller's buffer, and
 * decode_frames cuts complete frames from its front, so a frame may arrive over several reads.
 * What must survive between calls lives in the caller's buffer, report and spares.
 */
#include "proto/frame.hpp"

#include <array>
#include <optional>
#include <span>

namespace shared::proto {
namespace {

// One allocation of exactly N + 4 bytes: the length, then the body.
template <class M>
Bytes frame_of(const M& message) {
    // Measured before allocating. A built frame has at least 4 bytes, so an empty result can only
    // mean that the body was too large.
    const auto length = frame_length(encoded_size(message));
    if (!length) return {};
    Bytes frame(std::size_t{*length} + 4);
    // Most significant byte first: a length of 258 is written as 00 00 01 02.
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<std::uint8_t>(*length >> (8 * (3 - i)));
    // encode_to gets no end pointer, so encoded_size must match what it writes exactly; otherwise
    // it would run past the frame or leave zero bytes at its end.
    encode_to(frame.data() + 4, message);
    return frame;
}

template <class M>
std::error_code write_frame(ByteStream& stream, const M& message) {
    const Bytes frame = frame_of(message);
    if (frame.empty()) return std::make_error_code(std::errc::message_size);
    return stream.write_all(frame);
}

// POSIX lets these two codes differ, so both are tested.
bool would_block(const std::error_code& e) {
    return e == std::errc::operation_would_block || e == std::errc::resource_unavailable_try_again;
}

} // namespace

std::optional<std::uint32_t> frame_length(std::uint64_t body_size) {
    if (body_size > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(body_size);
}

Bytes encode_frame(const ClientMessage& message) {
    return frame_of(message);
}
Bytes encode_frame(const ServerMessage& message) {
    return frame_of(message);
}

std::error_code write_message(ByteStream& stream, const ClientMessage& message) {
    return write_frame(stream, message);
}

std::error_code write_message(ByteStream& stream, const ServerMessage& message) {
    return write_frame(stream, message);
}

Result<bool, std::error_code> read_into(ByteStream& stream, Bytes& buffer) {
    std::array<std::uint8_t, read_chunk_size> scratch;
    for (;;) {
        const ReadOutcome got = stream.read_some(scratch);
        // The error is checked before the count, since a failed read that moved nothing would
        // otherwise pass for a closed connection.
        if (got.error) {
            if (would_block(got.error)) return true;
            if (got.error == std::errc::interrupted) continue;
            return fail(got.error);
        }
        if (got.count == 0) return false;
        buffer.insert(buffer.end(), scratch.begin(), scratch.begin() + got.count);
    }
}

// Takes from `spares` a message of the kind that `body` holds (its variant index leads it).
template <class M>
std::optional<M> take_spare(std::vector<M>* spares, std::span<const std::uint8_t> body) {
    // Peeks at the index through its own Reader, so the decoder still starts at the first byte of
    // the body. An unreadable index gives no spare, and the normal decode then reports the
    // failure.
    if (!spares || spares->empty()) return std::nullopt;
    Reader head(body.data(), body.size());
    std::uint32_t kind = 0;
    if (!head.varint32(kind)) return std::nullopt;
    for (auto it = spares->begin(); it != spares->end(); ++it) {
        if (it->value.index() != kind) continue;
        std::optional<M> spare(std::move(*it));
        spares->erase(it);
        return spare;
    }
    return std::nullopt;
}

template <class M>
std::vector<M> decode_frames(Bytes& buffer, const DecodeLimits& limits, DecodeReport* report,
                             std::vector<M>* spares) {
    std::vector<M> messages;
    DecodeReport local;
    // Counts are added to the caller's report and batch_full is never cleared here, so a report
    // used again accumulates.
    DecodeReport& rep = report ? *report : local;
    std::size_t start = 0;
    std::size_t spent = 0;
    const auto dropped = [&](const DecodeFailure& failure) {
        // A dropped frame is charged too, so a long run of undecodable frames still reaches the
        // batch budget.
        spent += sizeof(M);
        ++rep.undecodable;
        if (failure.kind == DecodeFailureKind::OverBudget) ++rep.over_budget;
    };
    while (buffer.size() - start >= 4) {
        // Held in 64 bits so that n + 4 cannot wrap, even for a length of 0xFFFFFFFF.
        const std::uint64_t n = (std::uint64_t{buffer[start]} << 24) |
                                (std::uint64_t{buffer[start + 1]} << 16) |
                                (std::uint64_t{buffer[start + 2]} << 8) | buffer[start + 3];
        if (buffer.size() - start < n + 4) break;
        // Tested after the completeness check, so batch_full means a whole frame is waiting. The
        // cost is known only after decoding, so the last message may overshoot the budget.
        if (spent >= limits.batch_budget) {
            rep.batch_full = true;
            break;
        }
        // The decoder sees this body alone, never the next frame's bytes.
        const std::span<const std::uint8_t> body(buffer.data() + start + 4, n);
        // The spare has left the list by now; if its decode fails it is destroyed, not put back.
        if (std::optional<M> reused = take_spare(spares, body)) {
            const auto got = decode_message_into<M>(body, *reused, limits.message_budget);
            if (got) {
                spent += sizeof(M) + got.value().spent;
                messages.push_back(std::move(*reused));
            } else {
                dropped(got.error());
            }
        } else if (auto decoded = decode_message<M>(body, limits.message_budget)) {
            spent += sizeof(M) + decoded.value().spent;
            messages.push_back(std::move(decoded.value().data));
        } else {
            dropped(decoded.error());
        }
        // Dropped frames advance too, so a bad body does not hold up the frames behind it.
        start += n + 4;
    }
    // One move of the rest to the front, however many frames were cut.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
    return messages;
}

// The template's body is in this source file, so other files can link only against the message
// types instantiated here.
template std::vector<ClientMessage> decode_frames<ClientMessage>(Bytes&, const DecodeLimits&,
                                                                 DecodeReport*,
                                                                 std::vector<ClientMessage>*);
template std::vector<ServerMessage> decode_frames<ServerMessage>(Bytes&, const DecodeLimits&,
                                                                 DecodeReport*,
                                                                 std::vector<ServerMessage>*);

} // namespace shared::proto
