#include "devserver/game_rules.hpp"

#include "util/lowercase.hpp"

#include <algorithm>

namespace devserver {
namespace {

using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using Replies = std::vector<ServerMessage>;

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

std::vector<shared::proto::CharacterSummary> summaries(const Account& a) {
    std::vector<shared::proto::CharacterSummary> out;
    for (const auto& c : a.characters)
        out.push_back({c.name, c.class_, c.level});
    return out;
}

bool name_taken(const std::map<std::string, Account>& accounts, const std::string& name) {
    const std::string key = client::util::to_lower(name);
    for (const auto& [_, a] : accounts) {
        for (const auto& c : a.characters) {
            if (client::util::to_lower(c.name) == key) return true;
        }
    }
    return false;
}

// The world as the selected character first sees it: alone on the island.
ServerMessage first_snapshot(const Account& a, const StoredCharacter& c) {
    shared::proto::CharacterSnapshot me;
    me.key = client::util::to_lower(a.name) + ":" + client::util::to_lower(c.name);
    me.account = a.name;
    me.name = c.name;
    me.class_ = c.class_;
    me.level = c.level;
    me.position = {160.0f, 244.0f};
    me.health = 100;
    me.max_health = 100;
    ServerMessage::WorldState ws;
    ws.data.characters.insert_or_assign(me.key, me);
    return {ws};
}

} // namespace

ServerMessage greeting() {
    return {ServerMessage::ConnectOk{}};
}

Replies handle_request(AccountStore& store, ConnState& conn, const ClientMessage& request) {
    return store.with([&](std::map<std::string, Account>& accounts) -> Replies {
        Account* me = nullptr;
        if (conn.account) {
            const auto it = accounts.find(*conn.account);
            if (it != accounts.end()) me = &it->second;
        }
        return std::visit(
            Overload{
                [&](const ClientMessage::Login& m) -> Replies {
                    if (m.account.empty()) return {{ServerMessage::LoginFail{"Enter a name"}}};
                    const auto it = accounts.find(client::util::to_lower(m.account));
                    if (it == accounts.end()) {
                        return {{ServerMessage::LoginFail{"Account not found"}}};
                    }
                    conn.account = it->first;
                    conn.character.reset();
                    return {{ServerMessage::LoginOk{summaries(it->second)}}};
                },
                [&](const ClientMessage::CreateAccount& m) -> Replies {
                    if (m.account.empty()) {
                        return {{ServerMessage::CreateAccountFail{"Enter a name"}}};
                    }
                    const std::string key = client::util::to_lower(m.account);
                    if (accounts.contains(key)) {
                        return {{ServerMessage::CreateAccountFail{"Account already exists"}}};
                    }
                    accounts.emplace(key, Account{m.account, {}});
                    conn.account = key;
                    conn.character.reset();
                    return {{ServerMessage::CreateAccountOk{{}}}};
                },
                [&](const ClientMessage::ListCharacters&) -> Replies {
                    return {{ServerMessage::CharacterList{me ? summaries(*me)
                                                             : decltype(summaries(*me)){}}}};
                },
                [&](const ClientMessage::CreateCharacter& m) -> Replies {
                    if (!me) return {{ServerMessage::CreateCharacterFail{"Not logged in"}}};
                    if (m.name.empty()) {
                        return {{ServerMessage::CreateCharacterFail{"Enter a name"}}};
                    }
                    if (name_taken(accounts, m.name)) {
                        return {{ServerMessage::CreateCharacterFail{"Name already taken"}}};
                    }
                    me->characters.push_back({m.name, m.class_, 1});
                    return {{ServerMessage::CreateCharacterOk{}},
                            {ServerMessage::CharacterList{summaries(*me)}}};
                },
                [&](const ClientMessage::DeleteCharacter& m) -> Replies {
                    if (!me) return {{ServerMessage::DeleteCharacterFail{"Not logged in"}}};
                    auto& list = me->characters;
                    const auto it = std::find_if(list.begin(), list.end(),
                                                 [&](const auto& c) { return c.name == m.name; });
                    if (it == list.end()) {
                        return {{ServerMessage::DeleteCharacterFail{"Character not found"}}};
                    }
                    list.erase(it);
                    return {{ServerMessage::DeleteCharacterOk{}},
                            {ServerMessage::CharacterList{summaries(*me)}}};
                },
                [&](const ClientMessage::SelectCharacter& m) -> Replies {
                    if (!me) return {{ServerMessage::SelectCharacterFail{"Not logged in"}}};
                    const auto it = std::find_if(me->characters.begin(), me->characters.end(),
                                                 [&](const auto& c) { return c.name == m.name; });
                    if (it == me->characters.end()) {
                        return {{ServerMessage::SelectCharacterFail{"Character not found"}}};
                    }
                    conn.character = it->name;
                    return {{ServerMessage::SelectCharacterOk{}}, first_snapshot(*me, *it)};
                },
                [&](const ClientMessage::LeaveWorld&) -> Replies {
                    conn.character.reset();
                    if (!me) return {};
                    return {{ServerMessage::CharacterList{summaries(*me)}}};
                },
                [&](const ClientMessage::Logout&) -> Replies {
                    conn.account.reset();
                    conn.character.reset();
                    return {};
                },
                [&](const auto&) -> Replies { return {}; },
            },
            request.value);
    });
}

} // namespace devserver
