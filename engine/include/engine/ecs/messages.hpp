#pragma once
// Typed messages: Messages<M> is a resource buffering the messages of one type; each reader
// keeps its own cursor and sees every message once, in the order written. A message stays
// readable for the frame it was written in and the next one (App advances the buffers at
// the start of each frame), so readers that run before the writer still see it next frame.
//
//   app.add_message<Hit>();                               // registers the buffer
//   world.write_message(Hit{...});                        // any system
//   auto& reader = world.local<MessageReader<Hit>>();     // per-system cursor
//   for (const Hit& h : reader.read(world)) ...

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace engine {

/// Buffer of messages of type M with ever-increasing ids.
template <class M>
class Messages {
public:
    /// Appends a message.
    void write(M message) { buffer_.push_back(std::move(message)); }

    /// Drops the messages that were already present at the previous call (two-frame life).
    void update() {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(mark_));
        base_ += mark_;
        mark_ = buffer_.size();
    }

    /// Messages with id >= cursor still buffered; advances cursor past them.
    std::span<const M> read_from(std::uint64_t& cursor) const {
        const std::uint64_t first = cursor < base_ ? base_ : cursor;
        const std::uint64_t end = base_ + buffer_.size();
        cursor = end;
        if (first >= end) return {};
        return std::span<const M>(buffer_).subspan(static_cast<std::size_t>(first - base_));
    }

    /// Number of messages currently buffered.
    std::size_t size() const { return buffer_.size(); }

    /// Id the next written message will get.
    std::uint64_t next_id() const { return base_ + buffer_.size(); }

private:
    std::vector<M> buffer_;
    std::uint64_t base_ = 0;
    std::size_t mark_ = 0;
};

/// One reader's cursor into Messages<M>; keep it as per-system local state.
template <class M>
class MessageReader {
public:
    /// Unread messages in write order (empty when M is not registered). W is World; a
    /// template so this header need not include it.
    template <class W>
    std::span<const M> read(const W& world) {
        const auto* messages = world.template try_resource<Messages<M>>();
        if (!messages) return {};
        return messages->read_from(cursor_);
    }

    /// Skips every message written so far.
    template <class W>
    void clear(const W& world) {
        (void)read(world);
    }

private:
    std::uint64_t cursor_ = 0;
};

} // namespace engine
