#include "dispatch/dispatch.hpp"

#include <type_traits>
#include <utility>

namespace client::dispatch {
namespace {

using shared::proto::ServerMessage;
using state::AppState;

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

struct Applier {
    AppState current;
    const DispatchTargets& t;
    DispatchOutcome& out;

    void notice(std::string text) {
        t.session->notice = std::move(text);
        out.session_changed = true;
    }
    void replace_list(std::vector<shared::proto::CharacterSummary> list) {
        t.session->characters = std::move(list);
        t.session->list_version += 1;
        out.session_changed = true;
    }
    void logged_in(std::vector<shared::proto::CharacterSummary> list) {
        replace_list(std::move(list));
        notice({});
        if (current == AppState::Login) out.next_state = AppState::Characters;
    }
    void chat(shared::proto::ChatEntry entry) {
        auto& entries = t.chat->entries;
        entries.push_back(std::move(entry));
        out.chat_changed = true;
    }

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
                    t.chat->entries = v.data.chat_log;
                    out.chat_changed = true;
                    t.world->snapshot = std::move(v.data);
                    t.world->loaded = true;
                    out.world_changed = true;
                },
                [&](ServerMessage::Chat& v) {
                    chat({std::move(v.sender), std::move(v.text), v.time});
                    auto& entries = t.chat->entries;
                    if (entries.size() > ui::hud::chat_log_limit) {
                        entries.erase(entries.begin(),
                                      entries.end() -
                                          static_cast<std::ptrdiff_t>(ui::hud::chat_log_limit));
                    }
                },
                [&](ServerMessage::Attack& v) {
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
        net.error.reset();
        if (current >= AppState::Login) out.next_state = AppState::JoinServer;
        targets.session->notice = std::string(disconnected_prefix) + text;
        out.session_changed = true;
        out.clear_text_focus = true;
        return out;
    }
    std::vector<ServerMessage> inbox = std::move(net.inbox);
    net.inbox.clear();
    Applier apply{current, targets, out};
    for (auto& m : inbox)
        apply(m);
    return out;
}

} // namespace client::dispatch
