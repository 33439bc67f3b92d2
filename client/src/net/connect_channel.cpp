/*
 * Runs a blocking connect on a worker thread and hands its outcome to a polling client. Sender and
 * receiver share one slot through shared pointers, so whichever end lets go last frees it. Each
 * end marks its departure in the slot under the lock, which is how the other learns that no result
 * will come or that none is wanted.
 */
#include "net/connect_channel.hpp"

#include <algorithm>
#include <mutex>

namespace client::net {
namespace detail {

// `lock` guards the other three fields; both flags only ever go from false to true.
struct ConnectSlot {
    std::mutex lock;
    std::optional<ConnectResult> value;
    bool sender_done = false;
    bool receiver_gone = false;
};

} // namespace detail

ConnectSender& ConnectSender::operator=(ConnectSender&& other) noexcept {
    if (this != &other) {
        // Leaves the old channel properly first, so its receiver sees Closed instead of waiting on
        // Empty.
        finish();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

ConnectSender::~ConnectSender() {
    finish();
}

void ConnectSender::finish() {
    if (!slot_) return;
    {
        std::lock_guard guard(slot_->lock);
        slot_->sender_done = true;
    }
    slot_.reset(); // after unlocking: this may free the slot and its lock
}

void ConnectSender::send(ConnectResult result) {
    if (!slot_) return;
    {
        std::lock_guard guard(slot_->lock);
        if (!slot_->receiver_gone && !slot_->value) slot_->value.emplace(std::move(result));
    }
    // `result` (and any stream it still holds) is closed here when it was not taken.
    finish();
}

ConnectReceiver& ConnectReceiver::operator=(ConnectReceiver&& other) noexcept {
    if (this != &other) {
        drop();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

ConnectReceiver::~ConnectReceiver() {
    drop();
}

void ConnectReceiver::drop() {
    if (!slot_) return;
    // Declared outside the locked block so that an unread result, with its stream, is destroyed
    // after the lock is released.
    std::optional<ConnectResult> orphan;
    {
        std::lock_guard guard(slot_->lock);
        slot_->receiver_gone = true;
        orphan.swap(slot_->value);
    }
    slot_.reset(); // after unlocking: this may free the slot and its lock
}

ChannelPoll ConnectReceiver::try_receive(std::optional<ConnectResult>& out) {
    if (!slot_) return ChannelPoll::Closed;
    std::lock_guard guard(slot_->lock);
    // The value is checked before `sender_done`, since `send` sets both: testing the flag first
    // would report Closed and lose a delivered result. Once taken, later polls end in Closed.
    if (slot_->value) {
        out.emplace(std::move(*slot_->value));
        slot_->value.reset();
        return ChannelPoll::Ready;
    }
    return slot_->sender_done ? ChannelPoll::Closed : ChannelPoll::Empty;
}

std::pair<ConnectSender, ConnectReceiver> make_connect_channel() {
    auto slot = std::make_shared<detail::ConnectSlot>();
    return {ConnectSender(slot), ConnectReceiver(slot)};
}

ConnectResult connect_first(const std::vector<SocketAddress>& addresses,
                            std::chrono::milliseconds timeout) {
    constexpr std::size_t max_tries = 4;
    util::Error last{"no addresses resolved"};
    // Bounds the attempt: with six addresses the last two are never tried, and the timeouts add up
    // to at most four times `timeout`.
    const std::size_t tries = std::min(addresses.size(), max_tries);
    for (std::size_t i = 0; i < tries; ++i) {
        auto stream = connect_with_timeout(addresses[i], timeout);
        if (stream) return stream;
        last.text = stream.error();
    }
    return last;
}

void connect_worker(std::string address, ConnectSender sender, std::chrono::milliseconds timeout) {
    auto resolved = resolve(address);
    if (!resolved) {
        sender.send(util::Error{resolved.error()});
        return;
    }
    sender.send(connect_first(*resolved, timeout));
}

} // namespace client::net
