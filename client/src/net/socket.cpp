#include "net/socket.hpp"

#include <utility>

// The parts of the socket seam that need no system call; the rest is in socket_posix.cpp and
// socket_win32.cpp.
namespace client::net {

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        s_ = other.release();
    }
    return *this;
}

NativeSocket TcpStream::release() {
    return std::exchange(s_, invalid_socket);
}

} // namespace client::net
