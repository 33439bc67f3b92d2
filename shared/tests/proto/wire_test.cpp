/*
 * Tests the byte-level encoding under the messages: variable-length integers, zigzag mapping of
 * signed values, UTF-8 checking and the cap on memory reserved from an announced count. Tables
 * pair values with their exact bytes, so a change to the format shows up here even if writer and
 * reader still agree with each other.
 */
#include "../support/hex.hpp"
#include "proto/codec.hpp"
#include "proto/wire.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace shared::proto {
namespace {

using test::hex;

Bytes encode_varint(std::uint64_t v) {
    // Sizer runs first because Writer gets a bare pointer and no length; both must make the same
    // calls, or the write could run past the buffer.
    Sizer s;
    s.varint(v);
    Bytes out(s.size());
    Writer w(out.data());
    w.varint(v);
    return out;
}

TEST(Varint, EncodesInShortestFormAndReadsBack) {
    const struct {
        std::uint64_t value;
        const char* bytes;
    } cases[] = {
        {0, "00"},
        {250, "FA"},
        {251, "FB FB 00"},
        {300, "FB 2C 01"},
        {65535, "FB FF FF"},
        {65536, "FC 00 00 01 00"},
        {4294967295ull, "FC FF FF FF FF"},
        {4294967296ull, "FD 00 00 00 00 01 00 00 00"},
        {std::numeric_limits<std::uint64_t>::max(), "FD FF FF FF FF FF FF FF FF"},
    };
    // Values up to 250 take one byte. Above that a marker comes first, FB, FC or FD for two, four
    // or eight bytes, low byte first: 300 is 0x012C, so FB 2C 01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(encode_varint(c.value), hex(c.bytes));
        const Bytes b = hex(c.bytes);
        Reader r(b.data(), b.size());
        std::uint64_t got = 0;
        ASSERT_TRUE(r.varint64(got));
        EXPECT_EQ(got, c.value);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(Varint, AcceptsLongerFormsThanNeeded) {
    // Five would fit in one byte, but the two-byte form is read just the same.
    const Bytes b = hex("FB 05 00");
    Reader r(b.data(), b.size());
    std::uint32_t v = 0;
    ASSERT_TRUE(r.varint32(v));
    EXPECT_EQ(v, 5u);
}

TEST(Varint, MarkerRulesDependOnReaderWidth) {
    // 0xFD fits the 64-bit reader only; 0xFE and 0xFF fit none.
    const Bytes fd = hex("FD 01 00 00 00 00 00 00 00");
    {
        Reader r(fd.data(), fd.size());
        std::uint64_t v = 0;
        EXPECT_TRUE(r.varint64(v));
        EXPECT_EQ(v, 1u);
    }
    {
        Reader r(fd.data(), fd.size());
        std::uint32_t v = 0;
        EXPECT_FALSE(r.varint32(v));
        EXPECT_EQ(r.failure().kind, DecodeFailureKind::BadIntegerMarker);
        EXPECT_EQ(r.failure().expected_width, 32u);
        EXPECT_EQ(r.failure().announced_width, 64u);
    }
    for (const char* marker : {"FE", "FF"}) {
        const Bytes b = hex(marker);
        Reader r(b.data(), b.size());
        std::uint64_t v = 0;
        EXPECT_FALSE(r.varint64(v));
        EXPECT_EQ(r.failure().kind, DecodeFailureKind::BadIntegerMarker);
    }
}

TEST(ZigZag, MapsAsShown) {
    // Non-negative n maps to 2n and negative n to -2n - 1, so small magnitudes stay small: -126
    // gives 252 - 1 = 251.
    EXPECT_EQ(zigzag32(0), 0u);
    EXPECT_EQ(zigzag32(-1), 1u);
    EXPECT_EQ(zigzag32(1), 2u);
    EXPECT_EQ(zigzag32(-2), 3u);
    EXPECT_EQ(zigzag32(125), 250u);
    EXPECT_EQ(zigzag32(-126), 251u);
    EXPECT_EQ(zigzag32(std::numeric_limits<std::int32_t>::min()), 4294967295u);
    EXPECT_EQ(zigzag32(std::numeric_limits<std::int32_t>::max()), 4294967294u);
    EXPECT_EQ(zigzag64(std::numeric_limits<std::int64_t>::min()),
              std::numeric_limits<std::uint64_t>::max());
    for (std::int32_t v : {0, 1, -1, 125, -126, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(unzigzag32(zigzag32(v)), v);
    }
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{-5}, std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(unzigzag64(zigzag64(v)), v);
    }
}

TEST(ZigZag, SignedValuesOnTheWire) {
    // 125 maps to 250, the last one-byte value; -126 maps to 251 and already needs the FB marker.
    EXPECT_EQ(encode_value(std::int32_t{125}), hex("FA"));
    EXPECT_EQ(encode_value(std::int32_t{-126}), hex("FB FB 00"));
    EXPECT_EQ(encode_value(std::numeric_limits<std::int32_t>::min()), hex("FC FF FF FF FF"));
}

TEST(Utf8, AcceptsWellFormedAndRejectsTheRest) {
    const struct {
        const char* bytes;
        bool ok;
        std::size_t bad_at;
    } cases[] = {
        {"", true, 0},
        {"41 42 43 44 45 46 47 48 49", true, 0},
        {"C3 A9", true, 0},                          // é
        {"E2 82 AC", true, 0},                       // €
        {"F0 9F 98 80", true, 0},                    // emoji
        {"41 80", false, 1},                         // lone continuation byte
        {"C0 AF", false, 0},                         // overlong
        {"E0 80 AF", false, 0},                      // overlong
        {"ED A0 80", false, 0},                      // surrogate
        {"F4 90 80 80", false, 0},                   // above U+10FFFF
        {"41 41 41 41 41 41 41 41 E2 82", false, 8}, // truncated after an ASCII run
        {"FF", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes b = hex(c.bytes);
        std::size_t bad_at = 0;
        EXPECT_EQ(valid_utf8(b.data(), b.size(), bad_at), c.ok);
        if (!c.ok) {
            // bad_at is the start of the broken sequence, not where the bytes run out: with eight
            // ASCII letters before a cut-off E2 82 it is 8. It is compared only on failure.
            EXPECT_EQ(bad_at, c.bad_at);
        }
    }
}

TEST(Reader, ReserveHintNeverExceedsTheBodyOrOneMebibyte) {
    const Bytes b(100, 0);
    Reader r(b.data(), b.size());
    EXPECT_EQ(r.reserve_hint(10, 64), 10u);
    EXPECT_EQ(r.reserve_hint(std::numeric_limits<std::uint64_t>::max(), 64), 100u);
    const Bytes big(4 << 20, 0);
    Reader rb(big.data(), big.size());
    // The hint is the smallest of the announced count, the bytes left and 1048576 / element size,
    // here 16384, so a huge count alone can't cause a huge reservation.
    EXPECT_EQ(rb.reserve_hint(std::numeric_limits<std::uint64_t>::max(), 64), (1u << 20) / 64);
}

} // namespace
} // namespace shared::proto
