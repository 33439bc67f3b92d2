#pragma once
// The whole development server without sockets: accounts, connections and the one world,
// behind one lock, so that tests can play several clients against it deterministically.
//
// What: each connection's requests are answered by the pre-game rules (game_rules.hpp) or, once
// its character is in the world, by the world (living_world.hpp); what the world says to a
// character or to everyone lands in the mailboxes of the connections concerned. Every request
// and what became of it goes to the request record when one is kept.
// Not: sockets, threads or clocks: the caller passes the time and fetches each mailbox.
// Use: `open` a connection (its mailbox starts with the greeting), `handle` its requests,
// `tick` the world at a fixed step, `take` each mailbox and send it, `close` when it ends.

#include "devserver/game_rules.hpp"
#include "devserver/living_world.hpp"
#include "devserver/request_record.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

struct ServerConfig {
    std::uint64_t seed = default_seed;
    std::filesystem::path record; // the request record's file; empty for none
};

// Messages a connection may have waiting before it counts as not reading and is dropped.
inline constexpr std::size_t max_mailbox = 512;

class ServerCore {
public:
    using ConnId = std::uint64_t;

    explicit ServerCore(ServerConfig config = {});

    // A new connection; its mailbox holds the greeting.
    ConnId open();
    // Ends a connection: its character leaves the world and keeps its data.
    void close(ConnId id);
    // One request of connection `id` at Unix time `now`.
    void handle(ConnId id, const shared::proto::ClientMessage& request, double now);
    // Advances the world by `dt` seconds ending at Unix time `now`.
    void tick(float dt, double now);

    struct Mail {
        std::vector<shared::proto::ServerMessage> messages;
        bool overflowed = false; // the connection fell too far behind: close it
    };
    // Empties the mailbox of `id`.
    Mail take(ConnId id);

    // Runs `f` on the world under the lock (tests look at it).
    template <class F>
    auto with_world(F&& f) {
        std::lock_guard guard(lock_);
        return f(world_);
    }

private:
    struct Conn {
        ConnState state;
        std::string key; // the character key while it is in the world
        std::deque<shared::proto::ServerMessage> mailbox;
        bool overflowed = false;
    };

    void post(Conn& conn, shared::proto::ServerMessage message);
    void deliver(const Outbox& out);
    std::optional<std::string> selected_key(const Conn& conn);
    void enter_world(Conn& conn);
    void leave_world(Conn& conn);
    bool playing(const std::string& key) const { return world_.contains(key); }
    std::string who(const Conn& conn);

    std::mutex lock_;
    AccountStore store_;
    LivingWorld world_;
    RequestRecord record_;
    std::map<ConnId, Conn> conns_;
    ConnId next_id_ = 1;
};

} // namespace devserver
