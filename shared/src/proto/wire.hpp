#pragma once
// Body layout primitives: the byte rules every message, record and enum is built from.
//
// Sizer counts, Writer fills an exactly sized buffer; Reader walks a fixed body and records the
// first failure. Everything is little-endian; integers, lengths and counts are variable-length (one
// byte up to 250, else a 0xFB/0xFC/0xFD marker and 2/4/8 bytes), signed ones zig-zag coded first.
// Reader never trusts a declared length: a text longer than what is left fails before any
// allocation, and callers cap list reservations with reserve_hint(). A Reader may also carry a
// memory budget: the decoders charge() what they build (text bytes, list elements, map entries)
// as they build it, and a value that would need more fails with OverBudget, so a small body
// cannot decode into a value many times its size.
// Not here: message layouts (codec.hpp) and framing (frame.hpp).
#include "proto/decode_failure.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Hot readers are tiny; forcing them inline lets each record decode as straight-line code.
#define BRIMLOW_HOT [[gnu::always_inline]] inline

namespace shared::proto {

using Bytes = std::vector<std::uint8_t>;

// Zig-zag mapping within 32 bits: 0->0, -1->1, 1->2, INT32_MIN->UINT32_MAX.
constexpr std::uint32_t zigzag32(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
// Zig-zag mapping within 64 bits.
constexpr std::uint64_t zigzag64(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Reverse of zigzag32.
constexpr std::int32_t unzigzag32(std::uint32_t u) {
    return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1u)));
}
// Reverse of zigzag64.
constexpr std::int64_t unzigzag64(std::uint64_t u) {
    return static_cast<std::int64_t>((u >> 1) ^ (0ull - (u & 1ull)));
}

// True when `text` is well-formed UTF-8; otherwise `bad_at` gets the offset of the bad sequence.
bool valid_utf8(const std::uint8_t* text, std::size_t size, std::size_t& bad_at);

// Reads an unsigned integer stored little-endian at `p` (one load on little-endian hosts).
template <class U>
BRIMLOW_HOT U load_le(const std::uint8_t* p) {
    U v{};
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof(U));
    } else {
        for (std::size_t i = 0; i < sizeof(U); ++i)
            v |= static_cast<U>(U{p[i]} << (8 * i));
    }
    return v;
}

// Size in bytes of a variable-length unsigned integer.
constexpr std::size_t varint_size(std::uint64_t v) {
    return v <= 250 ? 1 : v <= 0xFFFF ? 3 : v <= 0xFFFFFFFFull ? 5 : 9;
}

// Counts the bytes a body will take, so the writer can fill an exactly sized buffer.
class Sizer {
public:
    // Bytes counted so far.
    std::size_t size() const { return n_; }

    void u8(std::uint8_t) { n_ += 1; }
    void varint(std::uint64_t v) { n_ += varint_size(v); }
    void i32(std::int32_t v) { varint(zigzag32(v)); }
    void i64(std::int64_t v) { varint(zigzag64(v)); }
    void f32(float) { n_ += 4; }
    void f64(double) { n_ += 8; }
    void boolean(bool) { n_ += 1; }
    void text(std::string_view s) { n_ += varint_size(s.size()) + s.size(); }

private:
    std::size_t n_ = 0;
};

// Writes body items into memory sized beforehand with Sizer; the caller guarantees the room.
class Writer {
public:
    explicit Writer(std::uint8_t* out) : p_(out) {}

    // Appends one raw byte.
    void u8(std::uint8_t v) { *p_++ = v; }
    // Appends a variable-length unsigned integer in its shortest form.
    void varint(std::uint64_t v) {
        if (v <= 250) {
            *p_++ = static_cast<std::uint8_t>(v);
        } else if (v <= 0xFFFF) {
            *p_++ = 0xFB;
            raw_le(v, 2);
        } else if (v <= 0xFFFFFFFFull) {
            *p_++ = 0xFC;
            raw_le(v, 4);
        } else {
            *p_++ = 0xFD;
            raw_le(v, 8);
        }
    }
    // Appends a signed 32-bit integer, zig-zag coded.
    void i32(std::int32_t v) { varint(zigzag32(v)); }
    // Appends a signed 64-bit integer, zig-zag coded.
    void i64(std::int64_t v) { varint(zigzag64(v)); }
    // Appends a 32-bit float bit for bit.
    void f32(float v) { raw_le(std::bit_cast<std::uint32_t>(v), 4); }
    // Appends a 64-bit float bit for bit.
    void f64(double v) { raw_le(std::bit_cast<std::uint64_t>(v), 8); }
    // Appends a boolean as 0 or 1.
    void boolean(bool v) { *p_++ = v ? 1 : 0; }
    // Appends a text: byte length, then the bytes.
    void text(std::string_view s) {
        varint(s.size());
        if (!s.empty()) std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }

private:
    BRIMLOW_HOT void raw_le(std::uint64_t v, int n) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p_, &v, static_cast<std::size_t>(n));
            p_ += n;
        } else {
            for (int i = 0; i < n; ++i)
                *p_++ = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    std::uint8_t* p_;
};

// Reads body items from a fixed byte range; every read returns false on failure and the first
// failure stays in failure().
class Reader {
public:
    // No budget: any value the body can describe is built.
    static constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

    Reader(const std::uint8_t* data, std::size_t size, std::size_t budget = unlimited)
        : data_(data), size_(size), budget_(budget) {}

    // Bytes consumed so far.
    std::size_t position() const { return pos_; }
    // Bytes not yet consumed.
    std::size_t remaining() const { return size_ - pos_; }
    // The first failure; meaningful only after a read returned false.
    const DecodeFailure& failure() const { return failure_; }

    // Bytes of memory charged so far.
    std::size_t spent() const { return spent_; }
    // Counts `bytes` of memory against the budget; fails with OverBudget past it.
    BRIMLOW_HOT bool charge(std::size_t bytes) {
        if (bytes > budget_ - spent_) return over_budget();
        spent_ += bytes;
        return true;
    }

    // Reads one raw byte.
    BRIMLOW_HOT bool u8(std::uint8_t& v) {
        if (pos_ >= size_) return end_of_data(1);
        v = data_[pos_++];
        return true;
    }
    // Reads a variable-length integer with the 64-bit reader (accepts 0xFD).
    BRIMLOW_HOT bool varint64(std::uint64_t& v) { return varint(v, 64); }
    // Reads a variable-length integer with the 32-bit reader (0xFD fails).
    BRIMLOW_HOT bool varint32(std::uint32_t& v) {
        std::uint64_t wide = 0;
        if (!varint(wide, 32)) return false;
        v = static_cast<std::uint32_t>(wide);
        return true;
    }
    // Reads a zig-zag coded signed 32-bit integer.
    BRIMLOW_HOT bool i32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!varint32(u)) return false;
        v = unzigzag32(u);
        return true;
    }
    // Reads a zig-zag coded signed 64-bit integer.
    BRIMLOW_HOT bool i64(std::int64_t& v) {
        std::uint64_t u = 0;
        if (!varint64(u)) return false;
        v = unzigzag64(u);
        return true;
    }
    // Reads a 32-bit float; every bit pattern is accepted.
    BRIMLOW_HOT bool f32(float& v) {
        if (remaining() < 4) return end_of_data(4 - remaining());
        v = std::bit_cast<float>(load_le<std::uint32_t>(data_ + pos_));
        pos_ += 4;
        return true;
    }
    // Reads a 64-bit float; every bit pattern is accepted.
    BRIMLOW_HOT bool f64(double& v) {
        std::uint64_t bits = 0;
        if (!raw_le(bits, 8)) return false;
        v = std::bit_cast<double>(bits);
        return true;
    }
    // Reads a boolean byte (0 or 1).
    BRIMLOW_HOT bool boolean(bool& v) {
        std::uint8_t b = 0;
        if (!u8(b)) return false;
        if (b > 1) return fail_byte(DecodeFailureKind::InvalidBool, b);
        v = b == 1;
        return true;
    }
    // Reads an optional tag (0 absent, 1 present).
    BRIMLOW_HOT bool option_tag(bool& present) {
        std::uint8_t b = 0;
        if (!u8(b)) return false;
        if (b > 1) return fail_byte(DecodeFailureKind::InvalidOptionTag, b);
        present = b == 1;
        return true;
    }
    // Reads a text; its length is checked against the body before anything is allocated.
    bool text(std::string& s) {
        std::uint64_t len = 0;
        if (!varint64(len)) return false;
        if (len > remaining()) return end_of_data(len - remaining());
        const std::uint8_t* p = data_ + pos_;
        const auto n = static_cast<std::size_t>(len);
        std::size_t bad_at = 0;
        if (!ascii(p, n) && !valid_utf8(p, n, bad_at)) return invalid_utf8(bad_at);
        if (!charge(n)) return false;
        if (s.size() == n) {
            // A reused string of the same length (the usual case for keys and names): its
            // characters are simply overwritten.
            if (n) std::memcpy(s.data(), p, n);
        } else {
            // A reused string keeps its storage only while that is not far beyond the text.
            if (s.capacity() > 2 * n + 64) std::string().swap(s);
            s.assign(reinterpret_cast<const char*>(p), n);
        }
        pos_ += n;
        return true;
    }
    // Reads a list or map count.
    BRIMLOW_HOT bool count(std::uint64_t& n) { return varint64(n); }
    // Reads an enum variant index and checks it against `variants`; `expected` names the range.
    bool variant(std::uint32_t& index, std::uint32_t variants, std::string_view expected) {
        if (!varint32(index)) return false;
        if (index >= variants) return unknown_variant(index, expected);
        return true;
    }
    // Elements worth reserving for a declared count: never more than the rest of the body could
    // hold (each element takes at least one byte) nor about 1 MiB of storage.
    std::size_t reserve_hint(std::uint64_t declared, std::size_t element_size) const {
        std::uint64_t cap = remaining();
        const std::uint64_t by_memory =
            (std::uint64_t{1} << 20) / (element_size ? element_size : 1);
        if (by_memory < cap) cap = by_memory;
        return static_cast<std::size_t>(declared < cap ? declared : cap);
    }
    // Names the innermost type being decoded when a failure passes through it.
    bool in(std::string_view context) {
        if (failure_.context.empty()) failure_.context = context;
        return false;
    }

private:
    // Most values fit the one-byte form; everything else takes the slow path.
    BRIMLOW_HOT bool varint(std::uint64_t& v, unsigned width) {
        if (pos_ < size_ && data_[pos_] <= 250) {
            v = data_[pos_++];
            return true;
        }
        return varint_long(v, width);
    }
    [[gnu::noinline]] bool varint_long(std::uint64_t& v, unsigned width) {
        std::uint8_t first = 0;
        if (!u8(first)) return false;
        switch (first) {
        case 0xFB:
            return raw_le(v, 2);
        case 0xFC:
            return raw_le(v, 4);
        case 0xFD:
            if (width < 64) return bad_marker(width, 64);
            return raw_le(v, 8);
        default:
            return bad_marker(width, first == 0xFE ? 128 : 0);
        }
    }
    // True when all `n` bytes are ASCII (the common case for names and keys).
    BRIMLOW_HOT static bool ascii(const std::uint8_t* p, std::size_t n) {
        std::uint64_t bits = 0;
        if (n >= 8) {
            // Whole words, the last one overlapping the one before.
            for (std::size_t i = 0; i + 8 < n; i += 8)
                bits |= load_le<std::uint64_t>(p + i);
            bits |= load_le<std::uint64_t>(p + n - 8);
        } else if (n >= 4) {
            bits = load_le<std::uint32_t>(p) | load_le<std::uint32_t>(p + n - 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                bits |= p[i];
        }
        return (bits & 0x8080808080808080ull) == 0;
    }
    BRIMLOW_HOT bool raw_le(std::uint64_t& v, std::size_t n) {
        if (remaining() < n) return end_of_data(n - remaining());
        switch (n) {
        case 2:
            v = load_le<std::uint16_t>(data_ + pos_);
            break;
        case 4:
            v = load_le<std::uint32_t>(data_ + pos_);
            break;
        default:
            v = load_le<std::uint64_t>(data_ + pos_);
            break;
        }
        pos_ += n;
        return true;
    }
    [[gnu::cold, gnu::noinline]] bool end_of_data(std::uint64_t missing) {
        failure_ = DecodeFailure{};
        failure_.kind = DecodeFailureKind::EndOfData;
        failure_.missing = missing;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool bad_marker(unsigned expected, unsigned announced) {
        failure_ = DecodeFailure{};
        failure_.kind = DecodeFailureKind::BadIntegerMarker;
        failure_.expected_width = expected;
        failure_.announced_width = announced;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool unknown_variant(std::uint32_t index,
                                                      std::string_view expected) {
        failure_ = DecodeFailure{};
        failure_.kind = DecodeFailureKind::UnknownVariant;
        failure_.variant = index;
        failure_.expected = expected;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool invalid_utf8(std::size_t at) {
        failure_ = DecodeFailure{};
        failure_.kind = DecodeFailureKind::InvalidUtf8;
        failure_.utf8_offset = at;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool over_budget() {
        failure_ = DecodeFailure{};
        failure_.kind = DecodeFailureKind::OverBudget;
        failure_.budget = budget_;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool fail_byte(DecodeFailureKind kind, std::uint8_t b) {
        failure_ = DecodeFailure{};
        failure_.kind = kind;
        failure_.byte = b;
        return false;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t budget_;
    std::size_t spent_ = 0;
    DecodeFailure failure_;
};

} // namespace shared::proto
