#pragma once
// DecodeFailure: why a message body did not decode. No user sees these; tests and tools do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared::proto {

enum class DecodeFailureKind : std::uint8_t {
    EndOfData,        // a read needed more bytes than the body holds
    BadIntegerMarker, // 0xFD where a 32-bit value is read, or 0xFE / 0xFF anywhere
    InvalidBool,      // a boolean byte of 2 or more
    InvalidOptionTag, // an optional tag other than 0 or 1
    InvalidUtf8,      // text bytes that are not UTF-8
    UnknownVariant,   // an enum index at or above the variant count
    OverBudget,       // the decoded value would take more memory than the caller allows
};

// One failure; only the fields of its kind are meaningful.
struct DecodeFailure {
    DecodeFailureKind kind = DecodeFailureKind::EndOfData;
    std::uint64_t missing = 0;    // EndOfData: bytes missing
    unsigned expected_width = 0;  // BadIntegerMarker: width of the reader (32 or 64 bits)
    unsigned announced_width = 0; // BadIntegerMarker: width the marker announces (0: none)
    std::uint8_t byte = 0;        // InvalidBool / InvalidOptionTag: the byte found
    std::size_t utf8_offset = 0;  // InvalidUtf8: where the bad sequence begins in the text
    std::uint64_t variant = 0;    // UnknownVariant: the index found
    std::string_view expected;    // UnknownVariant: "variant index 0 <= i < N"
    std::size_t budget = 0;       // OverBudget: the memory budget, in bytes
    std::string_view context;     // innermost type being decoded, e.g. "struct MobSnapshot"

    bool operator==(const DecodeFailure&) const = default;
};

// A one-line text for logs and test output.
std::string describe(const DecodeFailure& failure);

} // namespace shared::proto
