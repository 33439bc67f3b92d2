/*
 * Each queued message is moved out of the connection and visited once by `Applier`, which writes
 * the target resources and records in a `DispatchOutcome` what it touched and which state to
 * request. Acting on that outcome is left to the caller. A connection error takes precedence, and
 * the call then returns without looking at the inbox. `current` stays fixed for the whole batch,
 * so a state requested by one message is not seen by the checks of the next, and the last request
 * wins. Afterwards one used world message goes back to the connection.
 */
#include "dispatch/dispatch.hpp"

#include "bounds/shown_text.hpp"

#include <algorithm>

#include <type_traits>
#include <utility>

namespace client::dispatch {
namespace {

using shared::proto::ServerMessage;
using state::AppState;

// Joins the lambdas into one callable with all their call operators, so `std::visit` picks the
// branch by the message's type and a type that fits no branch fails to compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Holds references to the caller's targets and outcome, so it must not outlive the dispatch that
// made it.
struct Applier {
    AppState current;
    const DispatchTargets& t;
    DispatchOutcome& out;

    // The length is noted before the move, while the text is still there. An empty text clears the
    // notice and counts as a session change too.
    void notice(std::string text) {
        note(text);
        t.session->notice = std::move(text);
        out.session_changed = true;
    }
    void replace_list(std::vector<shared::proto::CharacterSummary> list) {
        note(list);
        t.session->characters = std::move(list);
        // Goes up even when the new list equals the old one, so comparing versions reveals a
        // replacement without comparing lists.
        t.session->list_version += 1;
        out.session_changed = true;
    }
    // Shared by login and account creation. Away from the login screen the list is still replaced
    // and the notice cleared, but no screen change is requested.
    void logged_in(std::vector<shared::proto::CharacterSummary> list) {
        replace_list(std::move(list));
        notice({});
        if (current == AppState::Login) out.next_state = AppState::Characters;
    }
    void chat(shared::proto::ChatEntry entry) {
        auto& entries = t.chat->entries;
        keep_as_shown(entry);
        entries.push_back(std::move(entry));
        // The oldest lines are at the front, so one line over the limit drops the first entry.
        if (entries.size() > ui::hud::chat_log_limit) {
            entries.erase(entries.begin(),
                          entries.end() - static_cast<std::ptrdiff_t>(ui::hud::chat_log_limit));
        }
        out.chat_changed = true;
    }
    // Notes a text (a name: `limit` is the names' length) that will be shown cut.
    void note(std::string_view text, std::size_t limit = bounds::max_shown_chars) {
        // Once the flag is set it stays set, which spares the counting for the rest of the batch.
        if (!out.long_text && bounds::longer_than_shown(text, limit)) out.long_text = true;
    }
    void note(const std::vector<shared::proto::CharacterSummary>& list) {
        for (const auto& s : list) {
            note(s.name, bounds::max_shown_name_chars);
            note(s.class_, bounds::max_shown_name_chars);
        }
    }
    // Names in the snapshot are only measured and stay whole, unlike chat lines, which
    // `keep_as_shown` cuts in place.
    void note(const shared::proto::WorldSnapshot& w) {
        for (const auto& [key, c] : w.characters)
            note(c.name, bounds::max_shown_name_chars);
        for (const auto& [id, m] : w.mobs)
            note(m.name, bounds::max_shown_name_chars);
        for (const auto& [key, n] : w.npcs)
            note(n.name, bounds::max_shown_name_chars);
    }
    // The snapshot's newest lines become the chat log (copied over the old lines, whose strings
    // keep their storage).
    void replace_chat(const std::vector<shared::proto::ChatEntry>& lines) {
        // If the limit is 100, a snapshot with 130 lines gives a `keep` of 100 and `first` points
        // at index 30. With fewer lines than the limit all are kept and `first` is the beginning.
        const std::size_t keep = std::min(lines.size(), ui::hud::chat_log_limit);
        if (keep < lines.size()) out.chat_lines_dropped = true;
        auto& entries = t.chat->entries;
        entries.resize(keep);
        const auto first = lines.end() - static_cast<std::ptrdiff_t>(keep);
        for (std::size_t i = 0; i < keep; ++i) {
            entries[i] = first[static_cast<std::ptrdiff_t>(i)];
            keep_as_shown(entries[i]);
        }
        out.chat_changed = true;
    }
    // A chat line as the log keeps it: only ever shown, so its texts are kept as shown, and a
    // hundred kept lines cost at most a hundred shown lines.
    void keep_as_shown(shared::proto::ChatEntry& e) {
        // Pointers, so that the loop cuts the entry's own strings, each with its own limit.
        const std::pair<std::string*, std::size_t> texts[] = {
            {&e.sender, bounds::max_shown_name_chars}, {&e.text, bounds::max_shown_chars}};
        for (const auto& [s, limit] : texts) {
            // The ellipsis comes on top of the limit: a chat text of 300 characters is stored as
            // 256 plus one, 257 in all.
            if (bounds::longer_than_shown(*s, limit)) {
                out.long_text = true;
                *s = bounds::shown_text(*s, limit);
            }
        }
    }

    // Takes the message as mutable because the branches move strings and lists out of it. After
    // this call only a `WorldState` message still has a use.
    void operator()(ServerMessage& m) {
        std::visit(
            Overload{
                [&](ServerMessage::ConnectOk&) { notice("Connected."); },
                [&](ServerMessage::ConnectFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::LoginOk& v) { logged_in(std::move(v.characters)); },
                [&](ServerMessage::LoginFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::CreateAccountOk& v) { logged_in(std::move(v.characters)); },
                [&](ServerMessage::CreateAccountFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::CharacterList& v) { replace_list(std::move(v.characters)); },
                [&](ServerMessage::CreateCharacterOk&) {
                    notice({});
                    // A reply that arrives on another screen clears the notice but does not move
                    // the player.
                    if (current == AppState::CreateCharacter) {
                        out.next_state = AppState::Characters;
                    }
                },
                [&](ServerMessage::CreateCharacterFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::SelectCharacterOk&) {
                    if (current == AppState::Characters) out.next_state = AppState::Game;
                },
                [&](ServerMessage::SelectCharacterFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::DeleteCharacterOk&) { notice("Character deleted"); },
                [&](ServerMessage::DeleteCharacterFail& v) { notice(std::move(v.reason)); },
                [&](ServerMessage::WorldState& v) {
                    // Both calls must come before the swap, since `v.data` holds the previous
                    // snapshot afterwards.
                    replace_chat(v.data.chat_log);
                    note(v.data);
                    // The message keeps the old snapshot, for the next one to decode into.
                    std::swap(t.world->snapshot, v.data);
                    t.world->loaded = true;
                    out.world_changed = true;
                },
                [&](ServerMessage::Chat& v) {
                    chat({std::move(v.sender), std::move(v.text), v.time});
                },
                [&](ServerMessage::Attack& v) {
                    // Effects are only collected here, in arrival order; the caller passes them
                    // on.
                    t.fx->push_back(
                        {effects::FxEvent::Attack{std::move(v.attacker_id), v.attacker_pos,
                                                  v.target_pos, v.damage, v.attacker_type}});
                },
                [&](ServerMessage::Heal& v) {
                    t.fx->push_back({effects::FxEvent::Heal{v.target_pos, v.amount}});
                },
                [&](ServerMessage::Xp& v) {
                    t.fx->push_back({effects::FxEvent::Xp{v.target_pos, v.amount}});
                },
                [&](ServerMessage::PlayerData& v) {
                    t.player->inventory = std::move(v.inventory);
                    t.player->equipment = std::move(v.equipment);
                    t.player->stats = v.stats;
                    t.player->dirty = true;
                    out.player_changed = true;
                },
                [&](ServerMessage::BuyItemFail& v) {
                    // A refused purchase appears as a chat line from the server, with time 0, and
                    // leaves the session notice alone.
                    chat({"[SERVER]", std::move(v.reason), 0});
                },
            },
            m.value);
    }
};

} // namespace

DispatchOutcome dispatch_messages(net::NetClient& net, AppState current,
                                  const DispatchTargets& targets) {
    DispatchOutcome out;
    if (net.error) {
        // The inbox waits for the next frame; only the notice and the way back happen now.
        std::string text = std::move(*net.error);
        // Without the reset the same error would be reported again on the next call.
        net.error.reset();
        // Relies on the order of the `AppState` enumerators: those before `Login` request no
        // change of state.
        if (current >= AppState::Login) out.next_state = AppState::JoinServer;
        targets.session->notice = std::string(disconnected_prefix) + text;
        out.session_changed = true;
        out.clear_text_focus = true;
        return out;
    }
    std::vector<ServerMessage> inbox = std::move(net.inbox);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
    // connection fills it again.
    net.inbox.clear();
    Applier apply{current, targets, out};
    for (auto& m : inbox)
        apply(m);
    // One applied world state goes back to the connection: the next snapshot decodes into its
    // storage instead of allocating all of its own.
    for (auto& m : inbox) {
        // The first world state in the batch holds, after its swap, the snapshot that was current
        // before the batch. A second one would hold the first one's data.
        if (!std::holds_alternative<ServerMessage::WorldState>(m.value)) continue;
        // Nothing is added while a spare is waiting; the message is then freed with the local
        // inbox.
        if (net.spares.empty()) net.spares.push_back(std::move(m));
        break;
    }
    return out;
}

} // namespace client::dispatch
