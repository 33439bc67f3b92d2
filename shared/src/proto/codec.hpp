#pragma once
// Body encoding and decoding of every message, record and enum of the protocol.
//
// encode_message / decode_message work on one body without the frame's length prefix, in both
// directions (the client encodes ClientMessage and decodes ServerMessage; a server does the
// reverse). decode_message reads one message from the front of `bytes` and reports how many
// bytes it used; trailing bytes are not an error. Decoding stops at the first failure and hands
// out nothing partly built. encode_value / decode_value do the same for the other decodable
// types (records, Stats, Inventory, and the enums), mainly for tests and tools.
#include "equipment/equip_slot.hpp"
#include "equipment/stats.hpp"
#include "inventory/inventory.hpp"
#include "items/catalogue.hpp"
#include "map/tile_kind.hpp"
#include "proto/decode_failure.hpp"
#include "proto/message.hpp"
#include "proto/wire.hpp"
#include "util/result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace shared::proto {

// A decoded value and the number of body bytes it took.
template <class T>
struct Decoded {
    T data;
    std::size_t used = 0;
    std::size_t spent = 0; // memory charged against the budget while building `data`
};

// The body of one message; cannot fail.
Bytes encode_message(const ClientMessage& message);
Bytes encode_message(const ServerMessage& message);

// One message from the front of `bytes` (ServerMessage unless asked for ClientMessage). With a
// budget, a message whose decoded value would need more memory fails with OverBudget.
template <class M = ServerMessage>
Result<Decoded<M>, DecodeFailure> decode_message(std::span<const std::uint8_t> bytes,
                                                 std::size_t budget = Reader::unlimited);

// What decoding into an existing value took: body bytes and memory charged.
struct DecodeUse {
    std::size_t used = 0;
    std::size_t spent = 0;
};

// As decode_message, but into `into`, whose strings and lists lend their storage to the new
// message (the same as decoding into a fresh one otherwise). On failure `into` holds some
// valid message of no meaning.
template <class M = ServerMessage>
Result<DecodeUse, DecodeFailure> decode_message_into(std::span<const std::uint8_t> bytes, M& into,
                                                     std::size_t budget = Reader::unlimited);

// The body bytes of any decodable type listed at the end of codec.cpp.
template <class T>
Bytes encode_value(const T& value);

// One value of a decodable type from the front of `bytes`.
template <class T>
Result<Decoded<T>, DecodeFailure> decode_value(std::span<const std::uint8_t> bytes);

// Writes the body of `message` at `out`, which must have room for encoded_size(message) bytes.
void encode_to(std::uint8_t* out, const ClientMessage& message);
void encode_to(std::uint8_t* out, const ServerMessage& message);

// Bytes the body of `message` takes.
std::size_t encoded_size(const ClientMessage& message);
std::size_t encoded_size(const ServerMessage& message);

} // namespace shared::proto
