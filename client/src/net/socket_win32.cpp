/*
 * Implements the same stream, listener and name lookup on Winsock. `resolve` and `new_socket`
 * start the library through `winsock_ready`, so callers need no set-up step of their own.
 * Connecting and accepting are bounded by `wait_for`, which is built on select; connecting
 * switches the socket to non-blocking for the attempt and back to blocking before handing it out.
 * Errors are read from Winsock's per-thread last error, or from a call's own result, and turned
 * into text by `wsa_text`.
 */
#include "net/socket.hpp"

#include "net/host_port.hpp"

#include "engine/platform/utf8_path.hpp"
#include "engine/platform/win32_error.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace client::net {
namespace {

// A player reads the same words for the same cause on every platform: Winsock's codes get the
// texts the Linux C library gives the matching errno and resolver codes.
std::string wsa_text(int code) {
    switch (code) {
    case WSAECONNREFUSED:
        return "Connection refused";
    case WSAETIMEDOUT:
        return "Connection timed out";
    case WSAECONNRESET:
        return "Connection reset by peer";
    case WSAECONNABORTED:
        return "Software caused connection abort";
    case WSAENETUNREACH:
        return "Network is unreachable";
    case WSAEHOSTUNREACH:
        return "No route to host";
    case WSAENETDOWN:
        return "Network is down";
    case WSAENETRESET:
        return "Connection reset by network";
    case WSAENOTCONN:
        return "Transport endpoint is not connected";
    case WSAESHUTDOWN:
        return "Cannot send after transport endpoint shutdown";
    case WSAEADDRINUSE:
        return "Address already in use";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address";
    case WSAEAFNOSUPPORT:
        return "Address family not supported by protocol";
    case WSAEACCES:
        return "Permission denied";
    case WSAEINVAL:
        return "Invalid argument";
    case WSAEMFILE:
        return "Too many open files";
    case WSAENOBUFS:
        return "No buffer space available";
    // The resolver's codes (getaddrinfo's EAI_* are these on Windows).
    case WSAHOST_NOT_FOUND:
        return "Name or service not known";
    case WSATRY_AGAIN:
        return "Temporary failure in name resolution";
    case WSANO_RECOVERY:
        return "Non-recoverable failure in name resolution";
    case WSANO_DATA:
        return "No address associated with hostname";
    case WSATYPE_NOT_FOUND:
        return "Servname not supported for ai_socktype";
    case WSA_NOT_ENOUGH_MEMORY:
        return "Memory allocation failure";
    default:
        // Codes without a fixed text above fall back to the system's own message, so an unlisted
        // error still says something.
        return engine::win32_error_text(static_cast<unsigned long>(code));
    }
}

// Must run before another Winsock call on the same thread, which could replace the stored code.
std::string last_text() {
    return wsa_text(WSAGetLastError());
}

// Winsock is started once per process, before the first socket call, and stays up.
bool winsock_ready() {
    // A function-local static is initialised once even when several threads arrive together, so a
    // connect worker and the main thread can both call this. A failed start is remembered too:
    // later calls return false without trying again.
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

// A socket that child processes do not inherit.
NativeSocket new_socket(int family) {
    if (!winsock_ready()) return invalid_socket;
    // A failed call returns INVALID_SOCKET, which has the same all-ones value as `invalid_socket`,
    // so `is_open` on the owner is enough to detect it.
    return static_cast<NativeSocket>(
        WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

// The header stores the handle as a plain integer so that it need not include the Winsock headers;
// this turns it back into the type the API takes.
SOCKET raw(NativeSocket s) {
    return static_cast<SOCKET>(s);
}

bool set_flag(NativeSocket s, bool nonblocking) {
    u_long mode = nonblocking ? 1 : 0;
    return ioctlsocket(raw(s), FIONBIO, &mode) == 0;
}

// Waits for one socket to become readable (or, with `write`, writable or failed). Returns >0
// ready, 0 timed out, <0 error.
int wait_for(NativeSocket s, bool write, std::chrono::milliseconds timeout) {
    // select overwrites its sets with the result, so they are built afresh on each call. `failed`
    // is passed only when waiting to write.
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(raw(s), &ready);
    FD_SET(raw(s), &failed);
    const auto ms = std::max<std::int64_t>(timeout.count(), 0);
    // Splits the wait into seconds and microseconds: 1500 ms becomes 1 s and 500,000 us. A
    // negative timeout was raised to 0 above, which makes select check once and return.
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    // A failed non-blocking connect shows in the exception set, not the write set.
    return write ? select(0, nullptr, &ready, &failed, &tv)
                 : select(0, &ready, nullptr, nullptr, &tv);
}

} // namespace

void TcpStream::close() {
    if (s_ != invalid_socket) closesocket(raw(s_));
    // Marks the stream empty, so the destructor does not close the same handle again after an
    // explicit close.
    s_ = invalid_socket;
}

util::Expected<std::vector<SocketAddress>> resolve(std::string_view address) {
    auto parts = split_host_port(address);
    if (!parts) return util::Error{parts.error()};
    // A lookup can be the first socket use in the process, and the resolver fails until Winsock
    // has been started.
    if (!winsock_ready()) return util::Error{last_text()};
    // The wide resolver takes the host as typed, whatever the system code page.
    const std::wstring host = engine::path_from_utf8(parts->first).wstring();
    const std::wstring port = engine::path_from_utf8(parts->second).wstring();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* list = nullptr;
    const int rc = GetAddrInfoW(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) return util::Error{wsa_text(rc)};
    std::vector<SocketAddress> out;
    for (const ADDRINFOW* a = list; a != nullptr; a = a->ai_next) {
        SocketAddress sa;
        // Skipped rather than cut short, since a truncated address would be useless; if no entry
        // fits, the caller gets an empty list, not an error.
        if (a->ai_addrlen > sa.storage.size()) continue;
        std::memcpy(sa.storage.data(), a->ai_addr, a->ai_addrlen);
        sa.length = static_cast<std::uint32_t>(a->ai_addrlen);
        out.push_back(sa);
    }
    FreeAddrInfoW(list);
    return out;
}

util::Expected<TcpStream> connect_with_timeout(const SocketAddress& address,
                                               std::chrono::milliseconds timeout) {
    const auto* sa = reinterpret_cast<const sockaddr*>(address.storage.data());
    TcpStream stream(new_socket(sa->sa_family));
    if (!stream.is_open()) return util::Error{last_text()};
    // A blocking connect would wait as long as the system likes; non-blocking mode lets `wait_for`
    // apply `timeout` instead.
    if (!set_flag(stream.native(), true)) return util::Error{last_text()};
    if (connect(raw(stream.native()), sa, static_cast<int>(address.length)) != 0) {
        // Winsock reports a connect still under way as WSAEWOULDBLOCK, where POSIX uses
        // EINPROGRESS.
        if (WSAGetLastError() != WSAEWOULDBLOCK) return util::Error{last_text()};
        const int rc = wait_for(stream.native(), true, timeout);
        if (rc < 0) return util::Error{last_text()};
        // select signals a timeout by returning 0 and sets no error code, so the code is supplied
        // here.
        if (rc == 0) return util::Error{wsa_text(WSAETIMEDOUT)};
        // select says only that the attempt has ended, by success or failure. SO_ERROR holds the
        // outcome: 0 when connected, otherwise a code such as WSAECONNREFUSED.
        int err = 0;
        int len = sizeof err;
        if (getsockopt(raw(stream.native()), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err),
                       &len) != 0)
            return util::Error{last_text()};
        if (err != 0) return util::Error{wsa_text(err)};
    }
    // The stream leaves here blocking, as the header promises; a caller that wants otherwise calls
    // `set_nonblocking` afterwards.
    if (!set_flag(stream.native(), false)) return util::Error{last_text()};
    return stream;
}

bool set_nonblocking(TcpStream& stream) {
    return stream.is_open() && set_flag(stream.native(), true);
}

ReadResult read_some(TcpStream& stream, std::span<std::uint8_t> into) {
    // recv takes its length as an int, so a larger span is capped; the rest of the data stays in
    // the socket for the next read.
    const int want = static_cast<int>(std::min<std::size_t>(into.size(), INT_MAX));
    const int n = recv(raw(stream.native()), reinterpret_cast<char*>(into.data()), want, 0);
    if (n > 0) return {IoStatus::Ok, static_cast<std::size_t>(n), {}};
    if (n == 0) return {IoStatus::Closed, 0, {}};
    // Read once and kept, so that the comparisons and the text below all refer to the same
    // failure.
    const int err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return {IoStatus::WouldBlock, 0, {}};
    if (err == WSAEINTR) return {IoStatus::Interrupted, 0, {}};
    return {IoStatus::Error, 0, wsa_text(err)};
}

WriteResult write_all(TcpStream& stream, std::span<const std::uint8_t> bytes) {
    // Windows raises no signal on a write to a closed peer; the error comes back as a value.
    WriteResult r;
    while (r.written < bytes.size()) {
        // send also takes an int length. A 3 GiB buffer is offered as 2,147,483,647 bytes first,
        // and if those all go out, the remaining 1,073,741,825 follow in the next round.
        const int want = static_cast<int>(std::min<std::size_t>(bytes.size() - r.written, INT_MAX));
        const int n = send(raw(stream.native()),
                           reinterpret_cast<const char*>(bytes.data() + r.written), want, 0);
        if (n > 0) {
            r.written += static_cast<std::size_t>(n);
            continue;
        }
        // A send that returns 0 sets no error code, so 0 is used here: it matches neither test
        // below and ends in the fixed text instead of a stale message.
        const int err = n < 0 ? WSAGetLastError() : 0;
        if (err == WSAEINTR) continue;
        if (err == WSAEWOULDBLOCK) {
            // `written` already counts what went out before the buffer filled, so the caller must
            // resume from that offset and not resend the start.
            r.status = IoStatus::WouldBlock;
            return r;
        }
        r.status = IoStatus::Error;
        r.error = n == 0 ? std::string("failed to write whole buffer") : wsa_text(err);
        return r;
    }
    return r;
}

void shutdown_both(TcpStream& stream) {
    if (stream.is_open()) shutdown(raw(stream.native()), SD_BOTH);
}

std::string to_string(const SocketAddress& address) {
    const auto* sa = reinterpret_cast<const sockaddr*>(address.storage.data());
    char host[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        // The port is stored in network byte order; without ntohs, 25000 (0x61A8) would print as
        // 43105 (0xA861) on a little-endian machine.
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return "?";
}

util::Expected<TcpListener> listen_tcp(std::string_view host, std::uint16_t port, int backlog) {
    auto addrs = resolve(std::string(host) + ":" + std::to_string(port));
    if (!addrs) return util::Error{addrs.error()};
    if (addrs->empty()) return util::Error{"no addresses resolved"};
    // Only the first address is bound, so a name that resolves to several listens on whichever the
    // resolver put first.
    const SocketAddress& a = addrs->front();
    const auto* sa = reinterpret_cast<const sockaddr*>(a.storage.data());
    TcpListener listener(new_socket(sa->sa_family));
    if (!listener.is_open()) return util::Error{last_text()};
    // No SO_REUSEADDR: on Windows it would let another socket take the port over; exclusive use
    // is what it means on Linux.
    const BOOL one = TRUE;
    setsockopt(raw(listener.native()), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&one), sizeof one);
    if (bind(raw(listener.native()), sa, static_cast<int>(a.length)) != 0)
        return util::Error{last_text()};
    if (listen(raw(listener.native()), backlog) != 0) return util::Error{last_text()};
    return listener;
}

std::uint16_t local_port(const TcpListener& listener) {
    // sockaddr_storage has room for either family, and `ss_family` then tells which layout the
    // system filled in.
    sockaddr_storage ss{};
    int len = sizeof ss;
    if (getsockname(raw(listener.native()), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

util::Expected<TcpStream> accept_with_timeout(TcpListener& listener,
                                              std::chrono::milliseconds timeout) {
    // A listener becomes readable when a connection is waiting to be accepted.
    const int rc = wait_for(listener.native(), false, timeout);
    if (rc < 0) return util::Error{last_text()};
    if (rc == 0) return util::Error{"timed out"};
    TcpStream s(static_cast<NativeSocket>(accept(raw(listener.native()), nullptr, nullptr)));
    if (!s.is_open()) return util::Error{last_text()};
    // accept has no flag to prevent inheritance as `new_socket` does, so it is switched off right
    // after; otherwise a child process could hold the connection open.
    SetHandleInformation(reinterpret_cast<HANDLE>(s.native()), HANDLE_FLAG_INHERIT, 0);
    // An accepted socket inherits the listener's blocking mode; streams start blocking.
    set_flag(s.native(), false);
    return s;
}

// A closed connection also counts as readable, and the next read tells it from data. A failed
// select returns false, the same as a timeout.
bool wait_readable(TcpStream& stream, std::chrono::milliseconds timeout) {
    return wait_for(stream.native(), false, timeout) > 0;
}

} // namespace client::net
