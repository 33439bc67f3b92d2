/*
 * Turns a DecodeFailure into one line of text: the kind picks a phrase and the fields that go with
 * it, and the type being decoded is appended when the context names one.
 */
#include "proto/decode_failure.hpp"

namespace shared::proto {

std::string describe(const DecodeFailure& f) {
    std::string text;
    // There is no default case, so a kind added to the enum yields no phrase until it gets a case
    // here.
    switch (f.kind) {
    case DecodeFailureKind::EndOfData:
        text = "unexpected end of data: " + std::to_string(f.missing) + " byte(s) missing";
        break;
    case DecodeFailureKind::BadIntegerMarker:
        // Widths 32 and 64 read "expected at most 32 bits, marker announces 64 bits"; an announced
        // width of 0 reads "nothing valid".
        text = "bad integer marker: expected at most " + std::to_string(f.expected_width) +
               " bits, marker announces " +
               (f.announced_width ? std::to_string(f.announced_width) + " bits" : "nothing valid");
        break;
    case DecodeFailureKind::InvalidBool:
        text = "invalid boolean byte " + std::to_string(f.byte);
        break;
    case DecodeFailureKind::InvalidOptionTag:
        text = "invalid option tag " + std::to_string(f.byte);
        break;
    case DecodeFailureKind::InvalidUtf8:
        text = "invalid UTF-8 at text offset " + std::to_string(f.utf8_offset);
        break;
    case DecodeFailureKind::UnknownVariant:
        text = "unknown variant " + std::to_string(f.variant) + ", expected " +
               std::string(f.expected);
        break;
    case DecodeFailureKind::OverBudget:
        text = "decoded value over its memory budget of " + std::to_string(f.budget) + " bytes";
        break;
    }
    if (!f.context.empty()) text += " (in " + std::string(f.context) + ")";
    return text;
}

} // namespace shared::proto
