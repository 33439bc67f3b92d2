/*
 * Implements the stream, the listener and name lookup on POSIX sockets. A client goes from
 * `resolve` to `connect_with_timeout`, which hands back a blocking stream; `set_nonblocking` has
 * to come after that if reads and writes are to return at once. A test server goes from
 * `listen_tcp` to `accept_with_timeout`, and both timed paths wait in `poll_until`. New
 * descriptors go straight into an owning object, so an early return closes them, and system
 * failures come back as text.
 */
#include "net/socket.hpp"

#include "net/host_port.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace client::net {
namespace {

// Takes the code as an argument because some codes never pass through errno, such as the value of
// SO_ERROR.
std::string errno_text(int err) {
    return std::system_category().message(err);
}

bool set_flag(NativeSocket s, bool nonblocking) {
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_NONBLOCK changes.
    const int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, wanted) == 0;
}

// Polls one socket for `events`, retrying interruptions against the same deadline.
// Returns poll's result (>0 ready, 0 timed out, <0 error with errno set).
int poll_until(NativeSocket s, short events, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Worked out anew each round: with a 4000 ms timeout and a signal after 1500 ms, the next
        // poll waits about 2500 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{s, events, 0};
        // A negative wait would make poll block without limit, so a passed deadline becomes 0, a
        // plain check.
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (rc < 0 && errno == EINTR) continue;
        return rc;
    }
}

} // namespace

void TcpStream::close() {
    if (s_ != invalid_socket) ::close(s_);
    // Clearing the handle makes a second close do nothing; by then the number may belong to
    // another descriptor.
    s_ = invalid_socket;
}

util::Expected<std::vector<SocketAddress>> resolve(std::string_view address) {
    auto parts = split_host_port(address);
    if (!parts) return util::Error{parts.error()};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver could list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(parts->first.c_str(), parts->second.c_str(), &hints, &list);
    if (rc != 0) {
        return util::Error{rc == EAI_SYSTEM ? errno_text(errno) : std::string(::gai_strerror(rc))};
    }
    std::vector<SocketAddress> out;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        SocketAddress sa;
        // An address that does not fit the 128 bytes is skipped, so the result can be empty
        // without an error.
        if (a->ai_addrlen > sa.storage.size()) continue;
        std::memcpy(sa.storage.data(), a->ai_addr, a->ai_addrlen);
        sa.length = static_cast<std::uint32_t>(a->ai_addrlen);
        out.push_back(sa);
    }
    ::freeaddrinfo(list);
    return out;
}

util::Expected<TcpStream> connect_with_timeout(const SocketAddress& address,
                                               std::chrono::milliseconds timeout) {
    const auto* sa = reinterpret_cast<const sockaddr*>(address.storage.data());
    TcpStream stream(::socket(sa->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!stream.is_open()) return util::Error{errno_text(errno)};
    if (!set_flag(stream.native(), true)) return util::Error{errno_text(errno)};
    if (::connect(stream.native(), sa, address.length) != 0) {
        // EINPROGRESS means the handshake goes on in the background; any other code ends the
        // attempt.
        if (errno != EINPROGRESS) return util::Error{errno_text(errno)};
        const int rc = poll_until(stream.native(), POLLOUT, timeout);
        if (rc < 0) return util::Error{errno_text(errno)};
        if (rc == 0) return util::Error{errno_text(ETIMEDOUT)};
        // Writable means finished, not connected: a refused connection also wakes the poll, and
        // SO_ERROR tells the two apart.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(stream.native(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            return util::Error{errno_text(errno)};
        }
        if (err != 0) return util::Error{errno_text(err)};
    }
    if (!set_flag(stream.native(), false)) return util::Error{errno_text(errno)};
    return stream;
}

bool set_nonblocking(TcpStream& stream) {
    return stream.is_open() && set_flag(stream.native(), true);
}

ReadResult read_some(TcpStream& stream, std::span<std::uint8_t> into) {
    // An empty `into` would also make recv return 0 and look like a closed peer, so it needs room
    // for at least one byte.
    const ssize_t n = ::recv(stream.native(), into.data(), into.size(), 0);
    if (n > 0) return {IoStatus::Ok, static_cast<std::size_t>(n), {}};
    if (n == 0) return {IoStatus::Closed, 0, {}};
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock, 0, {}};
    if (errno == EINTR) return {IoStatus::Interrupted, 0, {}};
    return {IoStatus::Error, 0, errno_text(errno)};
}

WriteResult write_all(TcpStream& stream, std::span<const std::uint8_t> bytes) {
    WriteResult r;
    // With 10 bytes and a first send that takes 6, the next starts at offset 6; if that one would
    // block, `written` is 6 and the last 4 are left to the caller. An empty buffer returns Ok
    // without a system call.
    while (r.written < bytes.size()) {
        const ssize_t n = ::send(stream.native(), bytes.data() + r.written,
                                 bytes.size() - r.written, MSG_NOSIGNAL);
        if (n > 0) {
            r.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            r.status = IoStatus::WouldBlock;
            return r;
        }
        r.status = IoStatus::Error;
        r.error = n == 0 ? std::string("failed to write whole buffer") : errno_text(errno);
        return r;
    }
    return r;
}

void shutdown_both(TcpStream& stream) {
    if (stream.is_open()) ::shutdown(stream.native(), SHUT_RDWR);
}

std::string to_string(const SocketAddress& address) {
    const auto* sa = reinterpret_cast<const sockaddr*>(address.storage.data());
    char host[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        // The brackets keep the address's own colons apart from the one before the port.
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return "?";
}

util::Expected<TcpListener> listen_tcp(std::string_view host, std::uint16_t port, int backlog) {
    auto addrs = resolve(std::string(host) + ":" + std::to_string(port));
    if (!addrs) return util::Error{addrs.error()};
    if (addrs->empty()) return util::Error{"no addresses resolved"};
    // Just the first resolved address is tried; the others are no fallback.
    const SocketAddress& a = addrs->front();
    const auto* sa = reinterpret_cast<const sockaddr*>(a.storage.data());
    TcpListener listener(::socket(sa->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.is_open()) return util::Error{errno_text(errno)};
    // Lets a restarted listener bind while old connections on its port are still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(listener.native(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listener.native(), sa, a.length) != 0) return util::Error{errno_text(errno)};
    if (::listen(listener.native(), backlog) != 0) return util::Error{errno_text(errno)};
    return listener;
}

// Asks the system rather than remembering the requested port, which is how a listener opened on
// port 0 learns its real one. A result of 0 means the query failed or the address is neither IPv4
// nor IPv6.
std::uint16_t local_port(const TcpListener& listener) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(listener.native(), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

util::Expected<TcpStream> accept_with_timeout(TcpListener& listener,
                                              std::chrono::milliseconds timeout) {
    const int rc = poll_until(listener.native(), POLLIN, timeout);
    if (rc < 0) return util::Error{errno_text(errno)};
    if (rc == 0) return util::Error{"timed out"};
    // Setting close-on-exec within the accept leaves no gap in which another thread could start a
    // program that inherits the socket.
    TcpStream s(::accept4(listener.native(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!s.is_open()) return util::Error{errno_text(errno)};
    return s;
}

// Hang-ups and errors count as ready too, as poll reports them unasked; a failed poll gives false
// just like a timeout.
bool wait_readable(TcpStream& stream, std::chrono::milliseconds timeout) {
    return poll_until(stream.native(), POLLIN, timeout) > 0;
}

} // namespace client::net
