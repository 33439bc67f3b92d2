/*
 * Checks how messages travel as frames, a four-byte big-endian body length followed by the body,
 * and what the receive buffer holds after each step. Bytes go out through write_message; on the
 * way in, read_into appends what the stream has to a buffer, and decode_frames then takes whole
 * frames off its front, leaving a partial one for the next call. MemoryStream plays back scripted
 * reads and records writes, so a test feeds it before reading. The last tests cover the decode
 * budgets, which cap what one message or one batch may build.
 */
#include "../support/hex.hpp"
#include "../support/memory_stream.hpp"
#include "proto/frame.hpp"

#include <gtest/gtest.h>

namespace shared::proto {
namespace {

using test::hex;
using test::MemoryStream;
using SM = ServerMessage;
using CM = ClientMessage;

const SM connect_ok{SM::ConnectOk{}};
const SM xp{SM::Xp{25, {10.5f, 20.0f}}};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(WriteMessage, WritesOneFrameInOneCall) {
    MemoryStream s;
    EXPECT_FALSE(write_message(s, CM{CM::Chat{"hi"}}));
    EXPECT_EQ(s.write_calls, 1);
    // Length 4 covers the body alone: tag 08, text length 02, then the two letters 68 69.
    EXPECT_EQ(s.written, hex("00 00 00 04 08 02 68 69"));
    // The development server writes the other direction.
    EXPECT_FALSE(write_message(s, connect_ok));
    EXPECT_EQ(s.write_calls, 2);
    // Writes pile up in one vector, so the second frame starts at byte 8, after the 4 + 4 bytes of
    // the first.
    EXPECT_EQ(Bytes(s.written.begin() + 8, s.written.end()), hex("00 00 00 01 00"));
}

TEST(WriteMessage, ReturnsTheWriteErrorUnchanged) {
    MemoryStream s;
    const auto broken = std::make_error_code(std::errc::broken_pipe);
    s.fail_writes(broken);
    EXPECT_EQ(write_message(s, CM{CM::Logout{}}), broken);
}

TEST(WriteMessage, RefusesABodyTooLargeForTheLengthField) {
    // A 2^32-byte body would otherwise go out with a wrapped length and corrupt the stream.
    EXPECT_EQ(frame_length(0xFFFFFFFFull), 0xFFFFFFFFu);
    // 0xFFFFFFFF is the largest value four bytes hold; one more must give no length at all.
    EXPECT_FALSE(frame_length(0x100000000ull).has_value());
}

TEST(ReadInto, DrainsEverythingThenReportsOpen) {
    MemoryStream s;
    const Bytes big(20000, 0xAB); // more than one scratch area
    s.feed(big);
    s.feed(hex("01 02"));
    // The byte already in the buffer proves that reading appends: 1 + 20000 + 2 bytes are expected
    // at the end.
    Bytes buffer = hex("FF");
    auto r = read_into(s, buffer);
    ASSERT_TRUE(r.ok());
    // True means still open: once its script runs out, the stream answers operation_would_block,
    // which ends the drain without counting as an error.
    EXPECT_TRUE(r.value());
    EXPECT_EQ(buffer.size(), 1 + big.size() + 2);
    EXPECT_EQ(buffer.front(), 0xFF);
    EXPECT_EQ(buffer.back(), 0x02);
}

TEST(ReadInto, RetriesInterruptedReads) {
    MemoryStream s;
    s.feed_error(std::make_error_code(std::errc::interrupted));
    s.feed(hex("AA"));
    Bytes buffer;
    auto r = read_into(s, buffer);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value());
    EXPECT_EQ(buffer, hex("AA"));
}

TEST(ReadInto, PeerCloseKeepsTheDataAndReportsFalse) {
    MemoryStream s;
    s.feed(hex("00 00 00 01 00"));
    s.feed_close();
    Bytes buffer;
    auto r = read_into(s, buffer);
    // A close is a normal result, not an error, so a frame that came before it can still be
    // decoded.
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value());
    EXPECT_EQ(buffer, hex("00 00 00 01 00"));
}

TEST(ReadInto, OtherErrorsAreReturnedWithTheDataKept) {
    MemoryStream s;
    s.feed(hex("01"));
    const auto reset = std::make_error_code(std::errc::connection_reset);
    s.feed_error(reset);
    Bytes buffer;
    auto r = read_into(s, buffer);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), reset);
    EXPECT_EQ(buffer, hex("01"));
}

TEST(DecodeFrames, ShortBuffersAreLeftUntouched) {
    // The length field needs four bytes, so with zero to three of them nothing can be decided yet.
    for (const char* bytes : {"", "00", "00 00", "00 00 00"}) {
        Bytes buffer = hex(bytes);
        EXPECT_TRUE(decode_frames(buffer).empty());
        EXPECT_EQ(buffer, hex(bytes));
    }
}

TEST(DecodeFrames, ZeroLengthFrameIsRemovedWithoutAMessage) {
    // A body of length zero has no room for a tag, yet its four header bytes must go, or the next
    // call would meet them again.
    Bytes buffer = hex("00 00 00 00");
    EXPECT_TRUE(decode_frames(buffer).empty());
    EXPECT_TRUE(buffer.empty());
}

TEST(DecodeFrames, TwoFramesInOneReadYieldTwoMessagesInOrder) {
    Bytes buffer = concat({encode_frame(xp), encode_frame(connect_ok)});
    const auto msgs = decode_frames(buffer);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], xp);
    EXPECT_EQ(msgs[1], connect_ok);
    EXPECT_TRUE(buffer.empty());
}

TEST(DecodeFrames, SplitFrameYieldsItsMessageOnlyOnceComplete) {
    const Bytes frame = encode_frame(xp);
    MemoryStream s;
    Bytes buffer;
    // Feeding one byte per round covers a cut at every position, inside the length field as well
    // as inside the body.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        s.feed({frame[i]});
        ASSERT_TRUE(read_into(s, buffer).ok());
        const auto msgs = decode_frames(buffer);
        if (i + 1 < frame.size()) {
            EXPECT_TRUE(msgs.empty());
            EXPECT_EQ(buffer.size(), i + 1); // the partial frame waits
        } else {
            ASSERT_EQ(msgs.size(), 1u);
            EXPECT_EQ(msgs[0], xp);
            EXPECT_TRUE(buffer.empty());
        }
    }
}

TEST(DecodeFrames, ExtraBodyBytesGoWithTheFrame) {
    // ConnectOk plus two stray bytes, then a real frame.
    Bytes buffer = concat({hex("00 00 00 03 00 AA BB"), encode_frame(xp)});
    // Length 3 spans the tag 00 and both stray bytes. Removal goes by that length, not by how much
    // the decoder used, so xp is found at the right place.
    const auto msgs = decode_frames(buffer);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], connect_ok);
    EXPECT_EQ(msgs[1], xp);
}

TEST(DecodeFrames, UndecodableFramesAreDroppedAndLaterOnesStillDecode) {
    Bytes buffer = concat({hex("00 00 00 01 14"),    // variant 20
                           hex("00 00 00 02 0F 04"), // attacker type 4
                           hex("00 00 00 02 01 05"), // text runs past its own body...
                           hex("00 00 00 01 00"),    // ...even though bytes follow
                           encode_frame(xp)});
    // The third body announces five text bytes and has none. The decoder must stop at that body's
    // end, or it would eat into the ConnectOk frame behind it.
    const auto msgs = decode_frames(buffer);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], connect_ok);
    EXPECT_EQ(msgs[1], xp);
    EXPECT_TRUE(buffer.empty());
}

TEST(DecodeFrames, AnOverlongLengthHoldsBackLaterFrames) {
    // The length asks for 4294967295 bytes but six follow, so the frame counts as incomplete and
    // the ConnectOk behind it waits too.
    Bytes buffer = concat({hex("FF FF FF FF 00"), encode_frame(connect_ok)});
    const Bytes before = buffer;
    EXPECT_TRUE(decode_frames(buffer).empty());
    EXPECT_EQ(buffer, before);
}

TEST(DecodeFrames, UnitVariantsAreOneByteAndKeepTheirRestOfFrame) {
    for (std::uint8_t tag : {0, 7, 9, 11}) {
        Bytes buffer = {0, 0, 0, 3, tag, 0xEE, 0xEE};
        const auto msgs = decode_frames(buffer);
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].value.index(), tag);
    }
}

TEST(DecodeFrames, ServerSideDecodesClientFrames) {
    Bytes buffer = concat({encode_frame(CM{CM::Login{"ann"}}), hex("00 00 00 01 11")});
    const auto msgs = decode_frames<CM>(buffer); // tag 17 is past the client's 17 variants
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], (CM{CM::Login{"ann"}}));
}

} // namespace
} // namespace shared::proto

namespace shared::proto {
namespace {

Bytes framed(const SM& m) {
    return encode_frame(m);
}

TEST(DecodeBudget, CountsWhatTheDecoderBuildsAsItBuildsIt) {
    // Each case: a body and the smallest budget it decodes with (none: it never fails).
    SM::PlayerData slots;
    slots.inventory.slots.resize(1000); // 1000 empty slots: one byte each on the wire
    SM::WorldState chat;
    chat.data.chat_log.resize(1000); // 1000 empty lines: three bytes each
    const std::string text(5000, 't');
    struct Case {
        const char* name;
        SM message;
        std::size_t need;
    };
    const Case cases[] = {
        {"unit variant", connect_ok, 0},
        {"text", SM{SM::LoginFail{text}}, text.size()},
        {"empty slots", SM{slots}, 1000 * sizeof(std::optional<inventory::ItemStack>)},
        {"empty chat lines", SM{chat}, 1000 * sizeof(ChatEntry)},
    };
    for (const Case& c : cases) {
        const Bytes body = encode_message(c.message);
        const auto fits = decode_message<SM>(body, c.need);
        ASSERT_TRUE(fits.ok()) << c.name;
        EXPECT_EQ(fits.value().spent, c.need) << c.name;
        EXPECT_EQ(fits.value().data, c.message) << c.name;
        // need is unsigned, so need - 1 would wrap to a huge budget for the unit variant.
        if (c.need == 0) continue;
        const auto over = decode_message<SM>(body, c.need - 1);
        ASSERT_FALSE(over.ok()) << c.name;
        EXPECT_EQ(over.error().kind, DecodeFailureKind::OverBudget) << c.name;
        EXPECT_EQ(over.error().budget, c.need - 1) << c.name;
        // Lists of empty elements describe many times their size: the budget is what stops
        // them, not the frame's length.
        if (c.message.value.index() != 3) {
            // Long text is exempt because it costs about one budget byte per wire byte: 5000
            // letters need 5000, so there is no sevenfold gap.
            EXPECT_LT(body.size() * 7, c.need) << c.name;
        }
    }
}

TEST(DecodeBudget, AFrameOverBudgetIsDroppedAndTheNextStillDecodes) {
    Bytes buffer = concat({framed(SM{SM::LoginFail{std::string(300, 'x')}}), framed(xp)});
    DecodeReport report;
    const auto got = decode_frames<SM>(buffer, {.message_budget = 100}, &report);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], xp);
    EXPECT_TRUE(buffer.empty());
    // One dropped frame raises both counters, since 300 text bytes exceed the message budget of
    // 100.
    EXPECT_EQ(report.undecodable, 1u);
    EXPECT_EQ(report.over_budget, 1u);
    EXPECT_FALSE(report.batch_full);
}

TEST(DecodeBudget, ABatchBudgetLeavesTheRestForTheNextCall) {
    Bytes buffer;
    for (int i = 0; i < 10; ++i)
        buffer = concat({buffer, framed(connect_ok)});
    DecodeReport report;
    // Each message counts at least its own size: three fit a budget of three.
    const DecodeLimits limits{.batch_budget = 3 * sizeof(SM)};
    EXPECT_EQ(decode_frames<SM>(buffer, limits, &report).size(), 3u);
    EXPECT_TRUE(report.batch_full);
    EXPECT_EQ(buffer.size(), 7u * 5u) << "the undecoded frames wait whole";
    std::size_t total = 3;
    // Ends only because each call takes at least one frame; the rounds here yield 3, 3 and 1,
    // which with the first 3 makes 10.
    while (!buffer.empty())
        total += decode_frames<SM>(buffer, limits).size();
    EXPECT_EQ(total, 10u);
}

} // namespace
} // namespace shared::proto
