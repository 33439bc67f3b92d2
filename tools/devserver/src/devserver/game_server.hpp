#pragma once
// The development server on a loopback listener: the server core (server_core.hpp) behind
// real sockets, one thread per client and one that steps the world.
//
// Bounds against hostile clients: at most `max_connections` at once (later ones get
// ConnectFail and are closed); a frame above `max_client_frame` bytes, or a client that stops
// reading (its socket or its mailbox full), ends that connection.
// Use: `GameServer::start(port)` (0 picks a free port), connect clients to `address()`,
// `stop()` (or destruction) closes every connection and joins every thread.

#include "devserver/server_core.hpp"
#include "net/socket.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace devserver {

// Seconds of world time per step, one step per this much wall time.
inline constexpr float tick_secs = 0.1f;
inline constexpr std::size_t max_connections = 32;
// Largest request frame: far above anything the client sends (a chat line is 120 bytes).
inline constexpr std::size_t max_client_frame = 64 * 1024;

class GameServer {
public:
    // Listens on 127.0.0.1:`port` and starts accepting; the error text when binding fails.
    static client::util::Expected<std::unique_ptr<GameServer>> start(std::uint16_t port,
                                                                     ServerConfig config = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Closes the listener and every connection and waits for their threads.
    void stop();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    GameServer(client::net::TcpListener listener, std::uint16_t port, ServerConfig config);
    void accept_loop();
    void tick_loop();
    void serve(client::net::TcpStream stream);
    // Joins the threads of connections that have ended.
    void reap();

    client::net::TcpListener listener_;
    std::uint16_t port_ = 0;
    ServerCore core_;
    std::atomic<bool> stopping_{false};
    std::mutex stop_lock_;
    std::condition_variable stop_signal_;
    std::thread acceptor_;
    std::thread ticker_;
    std::mutex workers_lock_;
    std::list<Worker> workers_;
};

} // namespace devserver
