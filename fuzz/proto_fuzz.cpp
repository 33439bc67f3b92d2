// Fuzz target for the frame cutter and the message decoders, in both directions.
// Checks: nothing crashes, a leftover buffer is only ever an incomplete frame, and every
// message that decodes re-encodes to bytes that decode to the same message (compared by its
// re-encoded bytes, so NaN floats count as equal to themselves), and decoding into a message
// left over from earlier inputs gives the same as decoding afresh.
#include "proto/codec.hpp"
#include "proto/frame.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace shared::proto;

template <class M>
void check_round_trip(const M& message) {
    const Bytes first = encode_message(message);
    auto again = decode_message<M>(first);
    if (!again.ok() || again.value().used != first.size()) std::abort();
    if (encode_message(again.value().data) != first) std::abort();
    if (!(again.value().data == message)) {
        // Only a NaN float may compare unequal while encoding to the same bits.
        if (encode_message(again.value().data) != encode_message(message)) std::abort();
    }
}

template <class M>
void check_frames(const std::uint8_t* data, std::size_t size) {
    Bytes buffer(data, data + size);
    for (const M& m : decode_frames<M>(buffer))
        check_round_trip(m);
    if (buffer.size() >= 4) {
        const std::uint64_t n =
            (std::uint64_t{buffer[0]} << 24) | (buffer[1] << 16) | (buffer[2] << 8) | buffer[3];
        if (n + 4 <= buffer.size()) std::abort(); // a complete frame was left behind
    }
}

template <class M>
void check_body(std::span<const std::uint8_t> body) {
    auto got = decode_message<M>(body);
    if (!got.ok()) return;
    if (got.value().used > body.size()) std::abort();
    check_round_trip(got.value().data);
}

// Decoding into the message the earlier inputs left behind (as the client reuses an applied
// snapshot) gives what decoding afresh gives, or the same failure.
template <class M>
void check_reuse(std::span<const std::uint8_t> body, M& reused) {
    const auto fresh = decode_message<M>(body);
    const auto into = decode_message_into<M>(body, reused);
    if (fresh.ok() != into.ok()) std::abort();
    if (!fresh.ok()) {
        if (!(into.error() == fresh.error())) std::abort();
        return;
    }
    if (into.value().used != fresh.value().used || into.value().spent != fresh.value().spent)
        std::abort();
    if (encode_message(reused) != encode_message(fresh.value().data)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_frames<ServerMessage>(data, size);
    check_frames<ClientMessage>(data, size);
    check_body<ServerMessage>({data, size});
    check_body<ClientMessage>({data, size});
    static ServerMessage reused_server;
    static ClientMessage reused_client;
    check_reuse<ServerMessage>({data, size}, reused_server);
    check_reuse<ClientMessage>({data, size}, reused_client);
    return 0;
}
