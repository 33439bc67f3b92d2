#pragma once
// The server's side of the end-to-end run: the development server's request record, and an
// observer, a second player in the same world who reads it through the protocol.

#include "net/net_client.hpp"
#include "proto/world_snapshot.hpp"
#include "screen.hpp"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The record the server writes with --record: one line per request and what became of it.
class ServerRecord {
public:
    explicit ServerRecord(std::filesystem::path file) : file_(std::move(file)) {}

    // The lines written so far.
    std::vector<std::string> lines() const;
    // Where the next line will be: steps look for their requests from here on.
    std::size_t mark() const { return lines().size(); }
    // The first line from `from` on that holds every one of `parts`, or none.
    std::optional<std::string> find(const std::vector<std::string>& parts, std::size_t from) const;
    // The lines from `from` on that come before the first holding every one of `parts` (all of
    // them when none does).
    std::vector<std::string> before(const std::vector<std::string>& parts, std::size_t from) const;
    // `find` as an effect.
    Effect has(std::vector<std::string> parts, std::size_t from) const;

private:
    // Where the first line from `from` on holding every one of `parts` is in `all`.
    static std::optional<std::size_t> index_of(const std::vector<std::string>& all,
                                               const std::vector<std::string>& parts,
                                               std::size_t from);

    std::filesystem::path file_;
};

// A second player: creates its account and character, enters the world and keeps reading the
// snapshots on a thread of its own, so the server never counts it as not reading.
class Observer {
public:
    Observer(const std::string& address, const std::string& name);
    ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    // Sends `message` from the reader's thread, after what was sent before.
    void send(shared::proto::ClientMessage message);
    // The last snapshot received.
    shared::proto::WorldSnapshot world() const;
    // The last snapshot's `key` position has been the same for `settled` snapshots in a row.
    bool resting(std::uint32_t mob, int settled) const;
    // The character `key` has stood on one spot for `settled` snapshots in a row.
    bool still(const std::string& key, int settled) const;

private:
    void run();
    // `position_of(snapshot)` has been one and the same for the last `settled` snapshots.
    template <class F>
    bool settled_for(int settled, F position_of) const;

    client::net::NetClient net_;
    mutable std::mutex lock_;
    shared::proto::WorldSnapshot world_;
    std::vector<shared::proto::WorldSnapshot> recent_; // the last few, newest last
    std::vector<shared::proto::ClientMessage> outbox_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace e2e
