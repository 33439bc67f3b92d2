#pragma once
// The development server's pre-game rules: accounts and characters, kept in memory.
//
// What: answers login, account creation, character list / create / delete / select, leave
// world and logout, the way a game server would, with plain refusal texts. Not: the world
// simulation; selecting a character sends one snapshot holding only that character.
// Use: one `AccountStore` per server, one `ConnState` per connection; `handle_request` gives
// the replies for one request. The store locks itself, so connections may share it.

#include "proto/message.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct StoredCharacter {
    std::string name;
    std::string class_;
    std::uint32_t level = 1;
};

struct Account {
    std::string name;
    std::vector<StoredCharacter> characters;
};

class AccountStore {
public:
    // Runs `f` on the accounts under the store's lock.
    template <class F>
    auto with(F&& f) {
        std::lock_guard guard(lock_);
        return f(accounts_);
    }

private:
    std::mutex lock_;
    std::map<std::string, Account> accounts_; // keyed by lower-cased name
};

// What one connection is doing.
struct ConnState {
    std::optional<std::string> account; // lower-cased key of the logged-in account
    std::optional<std::string> character;
};

// The greeting sent when a connection opens.
shared::proto::ServerMessage greeting();
// The replies to one request, in order.
std::vector<shared::proto::ServerMessage>
handle_request(AccountStore& store, ConnState& conn, const shared::proto::ClientMessage& request);

} // namespace devserver
