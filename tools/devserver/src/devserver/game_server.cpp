/*
 * Puts the server core behind a loopback listener, with one thread accepting, one stepping the
 * world and one serving each connection. A request travels from the socket through FrameConn into
 * the core, and replies and world updates come back through the connection's mailbox. All loops
 * watch the same stop flag. Shutdown joins the acceptor before it collects the workers, so no
 * worker can be added behind its back.
 */
#include "devserver/game_server.hpp"

#include "devserver/frame_conn.hpp"

#include <chrono>

namespace devserver {

using namespace std::chrono_literals;

namespace {

// Unix time in seconds, for buff ends and chat times.
double unix_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

client::util::Expected<std::unique_ptr<GameServer>> GameServer::start(std::uint16_t port,
                                                                      ServerConfig config) {
    auto l = client::net::listen_tcp("127.0.0.1", port, 64);
    if (!l) return client::util::Error{l.error()};
    // Read back from the socket, because a requested port of 0 lets the system choose one.
    const std::uint16_t bound = client::net::local_port(*l);
    std::unique_ptr<GameServer> server(new GameServer(std::move(*l), bound, std::move(config)));
    // The threads start once the object is fully built. They hold its heap address, which stays
    // the same when the unique_ptr is moved to the caller.
    server->acceptor_ = std::thread([s = server.get()] { s->accept_loop(); });
    server->ticker_ = std::thread([s = server.get()] { s->tick_loop(); });
    return server;
}

GameServer::GameServer(client::net::TcpListener listener, std::uint16_t port, ServerConfig config)
    : listener_(std::move(listener)), port_(port), core_(std::move(config)) {}

GameServer::~GameServer() {
    stop();
}

void GameServer::stop() {
    {
        // Setting the flag under the ticker's lock keeps the signal from falling between its check
        // of the flag and its sleep.
        std::lock_guard guard(stop_lock_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    if (ticker_.joinable()) ticker_.join();
    listener_.close();
    // Swapping a list moves no elements, so the references held by running workers stay valid.
    // Joining from the local list leaves the workers lock free meanwhile.
    std::list<Worker> workers;
    {
        std::lock_guard guard(workers_lock_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.thread.join();
}

void GameServer::reap() {
    std::lock_guard guard(workers_lock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        // A worker sets done as its last step, so this join hardly waits.
        if (it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void GameServer::accept_loop() {
    while (!stopping_) {
        // The timeout lets the loop notice a stop, and reap finished workers, when nobody
        // connects.
        auto s = client::net::accept_with_timeout(listener_, 100ms);
        reap();
        if (!s) continue;
        std::lock_guard guard(workers_lock_);
        if (workers_.size() >= max_connections) {
            FrameConn full(std::move(*s));
            full.send({shared::proto::ServerMessage::ConnectFail{"Server is full"}});
            continue;
        }
        // The thread keeps a reference to its Worker; list elements stay in place while others are
        // added or erased.
        Worker& w = workers_.emplace_back();
        w.thread = std::thread([this, &w, stream = std::move(*s)]() mutable {
            serve(std::move(stream));
            w.done = true;
        });
    }
}

void GameServer::tick_loop() {
    // A fixed step keeps the world the same from run to run, however the loop is timed.
    auto next = std::chrono::steady_clock::now();
    std::unique_lock guard(stop_lock_);
    while (!stopping_) {
        // Counts from the previous target, not from now, so lost time is caught up: after a step
        // of 250 ms the next two run without waiting.
        next += std::chrono::milliseconds(static_cast<int>(tick_secs * 1000));
        if (stop_signal_.wait_until(guard, next, [&] { return stopping_.load(); })) break;
        core_.tick(tick_secs, unix_now());
    }
}

void GameServer::serve(client::net::TcpStream stream) {
    FrameConn conn(std::move(stream));
    conn.max_frame = max_client_frame;
    // Writes never wait: a client whose socket is full has stopped reading and is let go.
    if (!client::net::set_nonblocking(conn.stream())) return;
    const ServerCore::ConnId id = core_.open();
    bool open = true;
    while (open && !stopping_ && conn.is_open()) {
        // The 20 ms limit bounds how long a quiet client delays the delivery of mail the world has
        // produced.
        if (auto request = conn.recv(20ms)) core_.handle(id, *request, unix_now());
        auto mail = core_.take(id);
        for (const auto& m : mail.messages)
            open = open && conn.send(m);
        // With a zero timeout this reads nothing; it reports a close that recv has already seen.
        if (mail.overflowed || conn.wait_closed(0ms)) open = false;
    }
    core_.close(id);
}

} // namespace devserver
