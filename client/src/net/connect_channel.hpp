#pragma once
// One-shot hand-over of a connect attempt's result from its worker thread.
//
// What: a channel carrying at most one `ConnectResult`, one sender (the worker) and one
// receiver (the network client). Dropping the receiver makes a later send close its stream;
// dropping the sender without sending shows up as `ChannelPoll::Closed`.
// Use: `make_connect_channel()`, move the sender into the worker, poll the receiver.

#include "net/socket.hpp"
#include "util/expected.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace client::net {

// A connected stream, or the error text of the attempt.
using ConnectResult = util::Expected<TcpStream>;

namespace detail {
struct ConnectSlot;
}

// Worker side; sends once.
class ConnectSender {
public:
    explicit ConnectSender(std::shared_ptr<detail::ConnectSlot> slot) : slot_(std::move(slot)) {}
    ConnectSender(ConnectSender&&) noexcept = default;
    ConnectSender& operator=(ConnectSender&&) noexcept;
    ~ConnectSender();

    // Delivers the result; when the receiver is gone the result (and its stream) is dropped.
    void send(ConnectResult result);

private:
    void finish();
    std::shared_ptr<detail::ConnectSlot> slot_;
};

enum class ChannelPoll : std::uint8_t { Empty, Ready, Closed };

// Client side; polls without waiting.
class ConnectReceiver {
public:
    explicit ConnectReceiver(std::shared_ptr<detail::ConnectSlot> slot) : slot_(std::move(slot)) {}
    ConnectReceiver(ConnectReceiver&&) noexcept = default;
    ConnectReceiver& operator=(ConnectReceiver&&) noexcept;
    ~ConnectReceiver();

    // Empty while the worker runs, Ready with `out` filled, or Closed when it ended without one.
    ChannelPoll try_receive(std::optional<ConnectResult>& out);

private:
    void drop();
    std::shared_ptr<detail::ConnectSlot> slot_;
};

// A fresh channel.
std::pair<ConnectSender, ConnectReceiver> make_connect_channel();

// Tries at most the first four addresses in order, each with `timeout`: the first stream, or
// the last error ("no addresses resolved" for an empty list).
ConnectResult connect_first(const std::vector<SocketAddress>& addresses,
                            std::chrono::milliseconds timeout);

// The worker's job: resolve `address`, try its first four addresses in the resolver's order,
// each with `timeout`, and send the first stream or the last error.
void connect_worker(std::string address, ConnectSender sender, std::chrono::milliseconds timeout);

} // namespace client::net
