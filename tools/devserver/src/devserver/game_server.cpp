#include "devserver/game_server.hpp"

#include "devserver/frame_conn.hpp"
#include "devserver/living_world.hpp"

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
    using shared::proto::ClientMessage;
    using shared::proto::ServerMessage;
    FrameConn conn(std::move(stream));
    ConnState state;
    std::optional<LivingWorld> world;
    auto next_tick = std::chrono::steady_clock::now();
    conn.send(greeting());
    while (!stopping_ && conn.is_open()) {
        if (auto request = conn.recv(20ms)) {
            for (const auto& reply : handle_request(store_, state, *request)) {
                conn.send(reply);
                // Selecting a character opens its world from the first snapshot.
                const auto* ws = std::get_if<ServerMessage::WorldState>(&reply.value);
                if (ws && !ws->data.characters.empty())
                    world.emplace(ws->data.characters.begin()->second);
            }
            if (!state.character) world.reset();
            if (world) world->apply(*request);
        } else if (conn.wait_closed(0ms)) {
            return;
        }
        // A fixed step keeps the world the same from run to run, however the loop is timed.
        const auto now = std::chrono::steady_clock::now();
        if (world && now >= next_tick) {
            for (const auto& m : world->tick(tick_secs))
                conn.send(m);
            next_tick = now + std::chrono::milliseconds(static_cast<int>(tick_secs * 1000));
        }
    }
}

} // namespace devserver
