/*
 * Gives the end-to-end steps two views of the server: its record file, and a second player
 * connected through the protocol. Searches of the record read the file afresh and go through
 * index_of. The observer polls its connection on the constructing thread until a first world
 * snapshot arrives, then leaves polling to a reader thread. From then on lock_ guards the outbox
 * and the snapshots, while net_ is the reader's alone until it is joined.
 */
#include "server_side.hpp"

#include "failure.hpp"

#include <chrono>
#include <fstream>

namespace e2e {

using namespace std::chrono_literals;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

std::vector<std::string> ServerRecord::lines() const {
    std::vector<std::string> out;
    std::ifstream in(file_);
    std::string line;
    // A line still being written has no end yet; it counts once it is whole.
    while (std::getline(in, line))
        if (!in.eof()) out.push_back(line);
    return out;
}

// Parts are plain substrings and may stand in the line in any order. Empty `parts` match the line
// at `from`; a `from` at or past the end gives none. The result counts from the start of `all`.
std::optional<std::size_t> ServerRecord::index_of(const std::vector<std::string>& all,
                                                  const std::vector<std::string>& parts,
                                                  std::size_t from) {
    for (std::size_t i = from; i < all.size(); ++i) {
        bool match = true;
        for (const auto& p : parts)
            match = match && all[i].find(p) != std::string::npos;
        if (match) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ServerRecord::find(const std::vector<std::string>& parts,
                                              std::size_t from) const {
    const auto all = lines();
    if (const auto i = index_of(all, parts, from)) return all[*i];
    return std::nullopt;
}

std::vector<std::string> ServerRecord::before(const std::vector<std::string>& parts,
                                              std::size_t from) const {
    const auto all = lines();
    const std::size_t end = index_of(all, parts, from).value_or(all.size());
    if (from >= end) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(from),
            all.begin() + static_cast<std::ptrdiff_t>(end)};
}

Effect ServerRecord::has(std::vector<std::string> parts, std::size_t from) const {
    // The lambda has its own copy of `parts` but only a pointer to this record, which must outlive
    // it. Each call reads the file again, so a line written later satisfies it.
    return [this, parts, from]() -> std::optional<std::string> {
        if (find(parts, from)) return std::nullopt;
        std::string want;
        for (const auto& p : parts)
            want += (want.empty() ? "" : " ... ") + p;
        return "the server's record has no line with " + want;
    };
}

Observer::Observer(const std::string& address, const std::string& name) {
    net_.connect(address);
    const auto until = std::chrono::steady_clock::now() + patience;
    // The road in: account, character, world; each answer before the next request.
    int stage = 0;
    while (stage < 3) {
        if (std::chrono::steady_clock::now() > until) fail("observer: no way into the world");
        client::net::net_poll(net_);
        if (net_.error) fail("observer: " + *net_.error);
        if (stage == 0 && net_.connected) {
            net_.send({ClientMessage::CreateAccount{name}});
            net_.send({ClientMessage::CreateCharacter{name, "Warrior"}});
            net_.send({ClientMessage::SelectCharacter{name}});
            stage = 1;
        }
        for (auto& m : net_.inbox) {
            if (std::holds_alternative<ServerMessage::SelectCharacterOk>(m.value)) stage = 2;
            // A snapshot counts only once the character is selected. world_ needs no lock here,
            // since the reader thread starts after this loop.
            if (auto* ws = std::get_if<ServerMessage::WorldState>(&m.value); ws && stage == 2) {
                world_ = std::move(ws->data);
                stage = 3;
            }
        }
        net_.inbox.clear();
        std::this_thread::sleep_for(10ms);
    }
    reader_ = std::thread([this] { run(); });
}

Observer::~Observer() {
    // Joining before disconnecting keeps net_ from being used by two threads at once. Messages
    // still in the outbox when the reader sees the flag are not sent.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    net_.disconnect();
}

void Observer::send(ClientMessage message) {
    std::lock_guard guard(lock_);
    outbox_.push_back(std::move(message));
}

void Observer::run() {
    while (!stop_) {
        std::vector<ClientMessage> out;
        {
            // Swapping the queue out keeps the lock free while the network is in use.
            std::lock_guard guard(lock_);
            out.swap(outbox_);
        }
        for (const ClientMessage& m : out)
            net_.send(m);
        client::net::net_poll(net_);
        for (auto& m : net_.inbox) {
            if (auto* ws = std::get_if<ServerMessage::WorldState>(&m.value)) {
                std::lock_guard guard(lock_);
                world_ = ws->data;
                recent_.push_back(std::move(ws->data));
                if (recent_.size() > 10) recent_.erase(recent_.begin());
            }
        }
        net_.inbox.clear();
        std::this_thread::sleep_for(10ms);
    }
}

shared::proto::WorldSnapshot Observer::world() const {
    std::lock_guard guard(lock_);
    return world_;
}

// Compares the newest `settled` snapshots for exact equality; one without a position fails the
// test. run keeps ten at most, so a `settled` above 10 never holds, and the constructor's snapshot
// is not among them.
template <class F>
bool Observer::settled_for(int settled, F position_of) const {
    std::lock_guard guard(lock_);
    if (static_cast<int>(recent_.size()) < settled) return false;
    std::optional<shared::proto::Vec2> at;
    for (auto it = recent_.end() - settled; it != recent_.end(); ++it) {
        const std::optional<shared::proto::Vec2> here = position_of(*it);
        if (!here || (at && !(*at == *here))) return false;
        at = here;
    }
    return true;
}

bool Observer::resting(std::uint32_t mob, int settled) const {
    return settled_for(settled, [&](const shared::proto::WorldSnapshot& s) {
        const auto found = s.mobs.find(mob);
        return found == s.mobs.end() ? std::nullopt
                                     : std::optional<shared::proto::Vec2>(found->second.position);
    });
}

bool Observer::still(const std::string& key, int settled) const {
    return settled_for(settled, [&](const shared::proto::WorldSnapshot& s) {
        const auto* c = s.characters.get(key);
        return c ? std::optional<shared::proto::Vec2>(c->position) : std::nullopt;
    });
}

} // namespace e2e
