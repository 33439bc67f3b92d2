#pragma once
// The development server's pre-game rules: accounts and characters, kept in memory.
//
// What: answers login, account creation, character list / create / delete / select, leave
// world and logout, the way a game server would, with plain refusal texts. Names are outside
// input: they are checked (player_text.hpp) and the number of accounts and characters is bounded.
// Not: the world; selecting a character only names it in `ConnState`, and the server core then
// puts it into the world (server_core.hpp).
// Use: one `AccountStore` per server, one `ConnState` per connection; `handle_request` gives
// the replies for one request. The caller serialises access to the store.

#include "devserver/character.hpp"
#include "proto/message.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// Bounds on what clients may create.
inline constexpr std::size_t max_accounts = 1000;
inline constexpr std::size_t max_characters_per_account = 8;
// The only class the character screen offers.
inline constexpr const char* character_class = "Warrior";

struct StoredCharacter {
    std::string name;
    std::string class_;
    CharacterData data;
};

struct Account {
    std::string name;
    std::vector<StoredCharacter> characters;
};

struct AccountStore {
    std::map<std::string, Account> accounts; // keyed by lower-cased name
};

// What one connection is doing.
struct ConnState {
    std::optional<std::string> account;   // lower-cased key of the logged-in account
    std::optional<std::string> character; // name of the selected character
};

// The greeting sent when a connection opens.
shared::proto::ServerMessage greeting();
// The character key the client derives for its own character: "account:name", lower case.
std::string character_key(const std::string& account, const std::string& name);
// The logged-in account of `conn`, or null.
Account* account_of(AccountStore& store, const ConnState& conn);
// The selected character of `conn`, or null.
StoredCharacter* character_of(AccountStore& store, const ConnState& conn);
// The replies to one request, in order.
std::vector<shared::proto::ServerMessage>
handle_request(AccountStore& store, ConnState& conn, const shared::proto::ClientMessage& request);

} // namespace devserver
