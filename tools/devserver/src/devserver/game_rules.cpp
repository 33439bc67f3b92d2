/*
 * Applies pre-game requests to the shared account store and to the connection's own state, and
 * returns the replies in sending order. The connection holds names, not pointers, so account and
 * character are looked up again for each request, and a character deleted through another
 * connection is simply no longer found. Account keys and the check for taken names ignore case,
 * while finding a character within an account needs its exact spelling. A refusal leaves both the
 * store and the connection as they were.
 */
#include "devserver/game_rules.hpp"

#include "devserver/overload.hpp"
#include "devserver/player_text.hpp"
#include "util/lowercase.hpp"

#include <algorithm>

namespace devserver {
namespace {

using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using Replies = std::vector<ServerMessage>;

// A null account gives an empty list, so the callers that pass an unchecked account need no login
// test of their own.
std::vector<shared::proto::CharacterSummary> summaries(const Account* a) {
    std::vector<shared::proto::CharacterSummary> out;
    if (!a) return out;
    for (const auto& c : a->characters)
        out.push_back({c.name, c.class_, c.data.level});
    return out;
}

// Looks through the characters of every account, not just the requester's, and lower-cases both
// sides: an existing "Hero" also blocks "hero" on another account.
bool name_taken(const std::map<std::string, Account>& accounts, const std::string& name) {
    const std::string key = client::util::to_lower(name);
    for (const auto& [_, a] : accounts) {
        for (const auto& c : a.characters) {
            if (client::util::to_lower(c.name) == key) return true;
        }
    }
    return false;
}

// Matches the exact spelling, so "hero" does not find "Hero". The iterator points into the
// account's vector and does not outlast a change to it.
std::vector<StoredCharacter>::iterator find_character(Account& a, const std::string& name) {
    return std::find_if(a.characters.begin(), a.characters.end(),
                        [&](const auto& c) { return c.name == name; });
}

} // namespace

ServerMessage greeting() {
    return {ServerMessage::ConnectOk{}};
}

// Both parts are lowered before joining: account "Ann" with character "Bo" gives "ann:bo".
std::string character_key(const std::string& account, const std::string& name) {
    return client::util::to_lower(account) + ":" + client::util::to_lower(name);
}

// The pointer refers to a map entry, so adding other accounts does not invalidate it. It is null
// both when nobody is logged in and when the stored key has no account.
Account* account_of(AccountStore& store, const ConnState& conn) {
    if (!conn.account) return nullptr;
    const auto it = store.accounts.find(*conn.account);
    return it == store.accounts.end() ? nullptr : &it->second;
}

// The pointer refers to a vector element: creating or deleting a character on the same account can
// invalidate it, so look it up again after each request.
StoredCharacter* character_of(AccountStore& store, const ConnState& conn) {
    Account* a = account_of(store, conn);
    if (!a || !conn.character) return nullptr;
    const auto it = find_character(*a, *conn.character);
    return it == a->characters.end() ? nullptr : &*it;
}

Replies handle_request(AccountStore& store, ConnState& conn, const ClientMessage& request) {
    auto& accounts = store.accounts;
    // Looked up before the request is applied, so it is the account from before any login change.
    // Login and CreateAccount therefore work from the map and not from this pointer.
    Account* me = account_of(store, conn);
    // The generic handler at the end is chosen only for request types without a handler of their
    // own, and answers them with no replies.
    return std::visit(
        Overload{
            [&](const ClientMessage::Login& m) -> Replies {
                if (m.account.empty()) return {{ServerMessage::LoginFail{"Enter a name"}}};
                const auto it = accounts.find(client::util::to_lower(m.account));
                if (it == accounts.end()) return {{ServerMessage::LoginFail{"Account not found"}}};
                // Stores the map's own lower-cased key, not the spelling typed, because account_of
                // searches with it directly. The selection is dropped since it may name a
                // character of the previous account.
                conn.account = it->first;
                conn.character.reset();
                return {{ServerMessage::LoginOk{summaries(&it->second)}}};
            },
            [&](const ClientMessage::CreateAccount& m) -> Replies {
                if (auto why = name_refusal(m.account))
                    return {{ServerMessage::CreateAccountFail{*why}}};
                const std::string key = client::util::to_lower(m.account);
                if (accounts.contains(key)) {
                    return {{ServerMessage::CreateAccountFail{"Account already exists"}}};
                }
                // Tested after the duplicate check, so an existing name gets its own refusal even
                // when the store is full. The account that brings the count to 1000 is accepted,
                // the next is refused.
                if (accounts.size() >= max_accounts)
                    return {{ServerMessage::CreateAccountFail{"No room for more accounts"}}};
                // The key is lower-cased, while the account keeps the spelling the client sent.
                // Creating an account also logs the connection in to it.
                accounts.emplace(key, Account{m.account, {}});
                conn.account = key;
                conn.character.reset();
                return {{ServerMessage::CreateAccountOk{{}}}};
            },
            [&](const ClientMessage::ListCharacters&) -> Replies {
                return {{ServerMessage::CharacterList{summaries(me)}}};
            },
            [&](const ClientMessage::CreateCharacter& m) -> Replies {
                if (!me) return {{ServerMessage::CreateCharacterFail{"Not logged in"}}};
                if (auto why = name_refusal(m.name))
                    return {{ServerMessage::CreateCharacterFail{*why}}};
                if (m.class_ != character_class)
                    return {{ServerMessage::CreateCharacterFail{"Unknown class"}}};
                if (name_taken(accounts, m.name)) {
                    return {{ServerMessage::CreateCharacterFail{"Name already taken"}}};
                }
                // An account holding seven characters may add an eighth; with eight the request is
                // refused.
                if (me->characters.size() >= max_characters_per_account)
                    return {{ServerMessage::CreateCharacterFail{"No room for more characters"}}};
                me->characters.push_back({m.name, m.class_, starting_character()});
                // The list is built after the insertion, so it already contains the new character.
                return {{ServerMessage::CreateCharacterOk{}},
                        {ServerMessage::CharacterList{summaries(me)}}};
            },
            [&](const ClientMessage::DeleteCharacter& m) -> Replies {
                if (!me) return {{ServerMessage::DeleteCharacterFail{"Not logged in"}}};
                const auto it = find_character(*me, m.name);
                if (it == me->characters.end()) {
                    return {{ServerMessage::DeleteCharacterFail{"Character not found"}}};
                }
                me->characters.erase(it);
                return {{ServerMessage::DeleteCharacterOk{}},
                        {ServerMessage::CharacterList{summaries(me)}}};
            },
            [&](const ClientMessage::SelectCharacter& m) -> Replies {
                if (!me) return {{ServerMessage::SelectCharacterFail{"Not logged in"}}};
                if (find_character(*me, m.name) == me->characters.end()) {
                    return {{ServerMessage::SelectCharacterFail{"Character not found"}}};
                }
                // Keeps the name only after it was found with the exact match that character_of
                // uses later.
                conn.character = m.name;
                return {{ServerMessage::SelectCharacterOk{}}};
            },
            [&](const ClientMessage::LeaveWorld&) -> Replies {
                // The selection is cleared even without a login; the character list is sent only
                // to a logged-in connection.
                conn.character.reset();
                if (!me) return {};
                return {{ServerMessage::CharacterList{summaries(me)}}};
            },
            [&](const ClientMessage::Logout&) -> Replies {
                conn.account.reset();
                conn.character.reset();
                return {};
            },
            [&](const auto&) -> Replies { return {}; },
        },
        request.value);
}

} // namespace devserver
