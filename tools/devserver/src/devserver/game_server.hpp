#pragma once
// The development server: the pre-game rules on a loopback listener, one thread per client;
// a selected character gets a living world (living_world.hpp) stepped on its connection's loop.
//
// Use: `GameServer::start(port)` (0 picks a free port), connect clients to `address()`,
// `stop()` (or destruction) closes every connection and joins every thread.

#include "devserver/game_rules.hpp"
#include "net/socket.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

// Seconds of world time per step, one step per this much wall time.
inline constexpr float tick_secs = 0.1f;

class GameServer {
public:
    // Listens on 127.0.0.1:`port` and starts accepting; the error text when binding fails.
    static client::util::Expected<std::unique_ptr<GameServer>> start(std::uint16_t port);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    AccountStore& accounts() { return store_; }
    // Closes the listener and every connection and waits for their threads.
    void stop();

private:
    GameServer(client::net::TcpListener listener, std::uint16_t port);
    void accept_loop();
    void serve(client::net::TcpStream stream);

    client::net::TcpListener listener_;
    std::uint16_t port_ = 0;
    AccountStore store_;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex threads_lock_;
    std::vector<std::thread> connections_;
};

} // namespace devserver
