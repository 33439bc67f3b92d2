/*
 * Routes each request either to the account rules or to the world and puts the answers into
 * per-connection mailboxes. A connection's key ties it to the world: it is set on entering,
 * cleared on leaving, and decides who receives world messages. Character data moves with it,
 * copied into the world by enter_world and stored back by leave_world. The public methods take
 * lock_ and the private helpers expect it to be held; the mutex is not recursive, so a helper must
 * not call a public method.
 */
#include "devserver/server_core.hpp"

namespace devserver {

namespace {

using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

// Requests answered by the account rules rather than by the world.
bool pre_game(const ClientMessage& request) {
    // A request type not listed here goes to world_.apply, or is ignored while the connection has
    // no character in the world.
    return std::visit(
        [](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            return std::is_same_v<M, ClientMessage::Login> ||
                   std::is_same_v<M, ClientMessage::CreateAccount> ||
                   std::is_same_v<M, ClientMessage::ListCharacters> ||
                   std::is_same_v<M, ClientMessage::CreateCharacter> ||
                   std::is_same_v<M, ClientMessage::SelectCharacter> ||
                   std::is_same_v<M, ClientMessage::LeaveWorld> ||
                   std::is_same_v<M, ClientMessage::DeleteCharacter> ||
                   std::is_same_v<M, ClientMessage::Logout>;
        },
        request.value);
}

} // namespace

ServerCore::ServerCore(ServerConfig config) : world_(config.seed) {
    if (!config.record.empty()) record_ = RequestRecord(config.record);
}

ServerCore::ConnId ServerCore::open() {
    std::lock_guard guard(lock_);
    // Ids count up from 1 and are not reused, so a late call with a closed id finds no connection
    // and does nothing.
    const ConnId id = next_id_++;
    post(conns_[id], greeting());
    return id;
}

void ServerCore::close(ConnId id) {
    std::lock_guard guard(lock_);
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    leave_world(it->second);
    conns_.erase(it);
}

void ServerCore::post(Conn& conn, ServerMessage message) {
    if (conn.mailbox.size() >= max_mailbox) {
        // With 512 messages waiting, the next one is dropped and the flag set. The flag stays set
        // after take empties the mailbox, since the client has already missed a message.
        conn.overflowed = true;
        return;
    }
    conn.mailbox.push_back(std::move(message));
}

void ServerCore::deliver(const Outbox& out) {
    for (const Delivery& d : out) {
        for (auto& [id, conn] : conns_) {
            // An empty key means the connection is not in the world, so it is passed over even for
            // messages to everyone.
            if (!conn.key.empty() && (d.to.empty() || d.to == conn.key)) post(conn, d.message);
        }
    }
}

std::string ServerCore::who(const Conn& conn) {
    const Account* a = account_of(store_, conn.state);
    if (!a) return "-";
    return conn.state.character ? a->name + "/" + *conn.state.character : a->name;
}

std::optional<std::string> ServerCore::selected_key(const Conn& conn) {
    const Account* a = account_of(store_, conn.state);
    const StoredCharacter* c = character_of(store_, conn.state);
    if (!a || !c) return std::nullopt;
    return character_key(a->name, c->name);
}

void ServerCore::enter_world(Conn& conn) {
    const Account* a = account_of(store_, conn.state);
    const StoredCharacter* c = character_of(store_, conn.state);
    if (!a || !c) return;
    // The key must be set before deliver runs, or the messages from join would find no connection
    // to go to.
    conn.key = character_key(a->name, c->name);
    deliver(world_.join({conn.key, a->name, c->name, c->class_}, c->data));
}

void ServerCore::leave_world(Conn& conn) {
    if (conn.key.empty()) return;
    auto data = world_.leave(conn.key);
    conn.key.clear();
    // conn.state must still name the character that was playing, so this has to run before a
    // request changes the account or selection; otherwise its progress would not reach the store.
    if (StoredCharacter* c = character_of(store_, conn.state); c && data)
        c->data = std::move(*data);
}

void ServerCore::handle(ConnId id, const ClientMessage& request, double now) {
    std::lock_guard guard(lock_);
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& conn = it->second;
    const std::string asked = describe(request);
    // Taken before the request is applied, so the record names who asked even when the request
    // changes the account or character.
    const std::string by = who(conn);

    if (!pre_game(request)) {
        std::string outcome = "ignored: not in the world";
        if (!conn.key.empty()) {
            Outbox out;
            outcome = world_.apply(conn.key, request, now, out);
            deliver(out);
        }
        record_.write(id, by, asked, outcome);
        return;
    }

    // Any account request but the list takes the character out of the world first.
    if (!std::holds_alternative<ClientMessage::ListCharacters>(request.value)) leave_world(conn);
    std::vector<ServerMessage> replies;
    const auto* del = std::get_if<ClientMessage::DeleteCharacter>(&request.value);
    const Account* a = account_of(store_, conn.state);
    // This connection's own character has already left the world above, so one still playing
    // belongs to another connection on the same account.
    if (del && a && playing(character_key(a->name, del->name))) {
        replies = {{ServerMessage::DeleteCharacterFail{"Character is in the world"}}};
    } else {
        replies = handle_request(store_, conn.state, request);
    }
    bool entering = !replies.empty() &&
                    std::holds_alternative<ServerMessage::SelectCharacterOk>(replies[0].value);
    if (entering) {
        const auto key = selected_key(conn);
        // Two connections can share an account. If one plays Bo and the other selects Bo, the
        // rules have accepted the choice by now, so the selection is undone and the reply replaced
        // by a refusal.
        if (!key || playing(*key)) {
            conn.state.character.reset();
            replies = {{ServerMessage::SelectCharacterFail{"Character already in the world"}}};
            entering = false;
        }
    }
    record_.write(id, by, asked, describe(replies));
    for (auto& reply : replies)
        post(conn, std::move(reply));
    // Entering comes after the replies are posted, so the client reads SelectCharacterOk before
    // its first PlayerData and snapshot.
    if (entering) enter_world(conn);
}

void ServerCore::tick(float dt, double now) {
    std::lock_guard guard(lock_);
    deliver(world_.tick(dt, now));
}

ServerCore::Mail ServerCore::take(ConnId id) {
    std::lock_guard guard(lock_);
    Mail mail;
    const auto it = conns_.find(id);
    if (it == conns_.end()) return mail;
    auto& box = it->second.mailbox;
    mail.messages.assign(std::make_move_iterator(box.begin()), std::make_move_iterator(box.end()));
    box.clear();
    mail.overflowed = it->second.overflowed;
    return mail;
}

} // namespace devserver
