#pragma once
// Test helper: an in-memory ByteStream fed with scripted read results and recording writes.
#include "proto/byte_stream.hpp"

#include <algorithm>
#include <deque>
#include <vector>

namespace shared::test {

class MemoryStream : public proto::ByteStream {
public:
    // Queues bytes for later reads (delivered in chunks no larger than the reader asks for).
    void feed(const std::vector<std::uint8_t>& bytes) { script_.push_back({bytes, {}}); }
    // Queues one read that fails with `e`.
    void feed_error(std::error_code e) { script_.push_back({{}, e}); }
    // Queues the peer closing the connection (a read of 0 bytes).
    void feed_close() { script_.push_back({{}, {}, true}); }
    // Makes the next write fail with `e`.
    void fail_writes(std::error_code e) { write_error_ = e; }

    proto::ReadOutcome read_some(std::span<std::uint8_t> into) override {
        ++reads;
        if (script_.empty()) return {0, std::make_error_code(std::errc::operation_would_block)};
        Step& step = script_.front();
        if (step.error) {
            auto e = step.error;
            script_.pop_front();
            return {0, e};
        }
        if (step.close) {
            script_.pop_front();
            return {0, {}};
        }
        const std::size_t n = std::min(into.size(), step.bytes.size());
        std::copy_n(step.bytes.begin(), n, into.begin());
        step.bytes.erase(step.bytes.begin(), step.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        if (step.bytes.empty()) script_.pop_front();
        return {n, {}};
    }

    std::error_code write_all(std::span<const std::uint8_t> bytes) override {
        ++write_calls;
        if (write_error_) return write_error_;
        written.insert(written.end(), bytes.begin(), bytes.end());
        return {};
    }

    std::vector<std::uint8_t> written;
    int write_calls = 0;
    int reads = 0;

private:
    struct Step {
        std::vector<std::uint8_t> bytes;
        std::error_code error;
        bool close = false;
    };
    std::deque<Step> script_;
    std::error_code write_error_;
};

} // namespace shared::test
