#pragma once
// Portable TCP socket seam.
//
// What: resolve "host:port" text, connect with a timeout, switch to non-blocking, read one
// chunk telling data / would-block / interrupted / closed / error apart, write a whole buffer
// without ever raising SIGPIPE, shut down, close; plus a loopback listener for test servers.
// Not: buffering, framing or retry policy; those belong to the callers.
// Use: `resolve`, then `connect_with_timeout` on each address; `read_some` / `write_all` on the
// stream. Error texts are the system's own. Only this header's .cpp touches the OS API.

#include "util/expected.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client::net {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;
inline constexpr NativeSocket invalid_socket = ~NativeSocket{0};
#else
using NativeSocket = int;
inline constexpr NativeSocket invalid_socket = -1;
#endif

// One resolved peer address (opaque storage big enough for any socket address).
struct SocketAddress {
    alignas(8) std::array<std::byte, 128> storage{};
    std::uint32_t length = 0;
};

// A connected TCP stream; owns its socket and closes it when dropped.
class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(NativeSocket s) : s_(s) {}
    TcpStream(TcpStream&& other) noexcept : s_(other.release()) {}
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream() { close(); }

    // True while a socket is held.
    bool is_open() const { return s_ != invalid_socket; }
    NativeSocket native() const { return s_; }
    // Closes the socket (if any); the stream is then empty.
    void close();
    // Gives up ownership without closing.
    NativeSocket release();

private:
    NativeSocket s_ = invalid_socket;
};

// A listening TCP socket; owns and closes it.
class TcpListener {
public:
    TcpListener() = default;
    explicit TcpListener(NativeSocket s) : s_(TcpStream(s)) {}
    bool is_open() const { return s_.is_open(); }
    NativeSocket native() const { return s_.native(); }
    void close() { s_.close(); }

private:
    TcpStream s_;
};

enum class IoStatus : std::uint8_t { Ok, WouldBlock, Interrupted, Closed, Error };

// Outcome of one read: `count` bytes when Ok; `error` holds the system's text on Error.
struct ReadResult {
    IoStatus status = IoStatus::Ok;
    std::size_t count = 0;
    std::string error;
};

// Outcome of a whole-buffer write: `written` bytes went out before `status` stopped it.
struct WriteResult {
    IoStatus status = IoStatus::Ok;
    std::size_t written = 0;
    std::string error;
};

// Splits "host:port" at the last colon ("[::1]:25000" allowed) and asks the system resolver;
// addresses come back in the resolver's order.
util::Expected<std::vector<SocketAddress>> resolve(std::string_view address);
// Opens a blocking TCP connection, giving up after `timeout`.
util::Expected<TcpStream> connect_with_timeout(const SocketAddress& address,
                                               std::chrono::milliseconds timeout);
// Switches the stream to non-blocking mode; false on failure.
bool set_nonblocking(TcpStream& stream);
// Reads at most `into.size()` bytes: Ok with count > 0, WouldBlock, Interrupted, Closed, Error.
ReadResult read_some(TcpStream& stream, std::span<std::uint8_t> into);
// Writes the whole buffer, retrying interrupted calls; stops at WouldBlock or the first error.
// Never raises SIGPIPE.
WriteResult write_all(TcpStream& stream, std::span<const std::uint8_t> bytes);
// Shuts both directions down; the next read then reports Closed.
void shutdown_both(TcpStream& stream);
// The address in text form ("127.0.0.1:25000", "[::1]:25000").
std::string to_string(const SocketAddress& address);

// Listens on host:port (port 0 picks a free one) with the given backlog.
util::Expected<TcpListener> listen_tcp(std::string_view host, std::uint16_t port, int backlog);
// The port a listener is bound to.
std::uint16_t local_port(const TcpListener& listener);
// Waits up to `timeout` for a connection; an error text "timed out" when none came.
util::Expected<TcpStream> accept_with_timeout(TcpListener& listener,
                                              std::chrono::milliseconds timeout);
// Waits up to `timeout` until the stream has data to read or is closed; false on timeout.
bool wait_readable(TcpStream& stream, std::chrono::milliseconds timeout);

} // namespace client::net
