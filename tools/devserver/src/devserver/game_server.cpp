#include "devserver/game_server.hpp"

#include "devserver/frame_conn.hpp"

namespace devserver {

using namespace std::chrono_literals;

client::util::Expected<std::unique_ptr<GameServer>> GameServer::start(std::uint16_t port) {
    auto l = client::net::listen_tcp("127.0.0.1", port, 64);
    if (!l) return client::util::Error{l.error()};
    const std::uint16_t bound = client::net::local_port(*l);
    std::unique_ptr<GameServer> server(new GameServer(std::move(*l), bound));
    server->acceptor_ = std::thread([s = server.get()] { s->accept_loop(); });
    return server;
}

GameServer::GameServer(client::net::TcpListener listener, std::uint16_t port)
    : listener_(std::move(listener)), port_(port) {}

GameServer::~GameServer() {
    stop();
}

void GameServer::stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    listener_.close();
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(threads_lock_);
        threads.swap(connections_);
    }
    for (auto& t : threads)
        t.join();
}

void GameServer::accept_loop() {
    while (!stopping_) {
        auto s = client::net::accept_with_timeout(listener_, 100ms);
        if (!s) continue;
        std::lock_guard guard(threads_lock_);
        connections_.emplace_back(
            [this, stream = std::move(*s)]() mutable { serve(std::move(stream)); });
    }
}

void GameServer::serve(client::net::TcpStream stream) {
    FrameConn conn(std::move(stream));
    ConnState state;
    conn.send(greeting());
    while (!stopping_ && conn.is_open()) {
        auto request = conn.recv(100ms);
        if (!request) {
            if (conn.wait_closed(0ms)) return;
            continue;
        }
        for (const auto& reply : handle_request(store_, state, *request))
            conn.send(reply);
    }
}

} // namespace devserver
