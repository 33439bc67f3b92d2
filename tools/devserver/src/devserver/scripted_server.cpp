/*
 * Port 0 lets the system pick a free port, so tests can run side by side; a failed listen or an
 * accept that times out gives none.
 */
#include "devserver/scripted_server.hpp"

namespace devserver {

std::optional<ScriptedServer> ScriptedServer::start(int backlog) {
    auto l = client::net::listen_tcp("127.0.0.1", 0, backlog);
    if (!l) return std::nullopt;
    return ScriptedServer(std::move(*l));
}

std::optional<FrameConn> ScriptedServer::accept(std::chrono::milliseconds timeout) {
    auto s = client::net::accept_with_timeout(listener_, timeout);
    if (!s) return std::nullopt;
    return FrameConn(std::move(*s));
}

} // namespace devserver
