#pragma once
// Applies what the server says.
//
// What: `dispatch_messages` turns a connection error into a notice (and a return to the join
// screen from the login screen onwards), or else applies every queued server message in
// arrival order to the session, world, player data, chat log and effect events. It is plain
// code over plain values; the frame's system wraps it and applies the outcome (state request,
// focus reset, change marks).
// Not: reading the socket (net_poll) or drawing anything.

#include "effects/fx_event.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "state/player_data.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/chat_log.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace client::dispatch {

inline constexpr std::string_view disconnected_prefix = "Disconnected: ";

// What the frame's system must do after a dispatch, and which resources were written.
struct DispatchOutcome {
    std::optional<state::AppState> next_state;
    bool clear_text_focus = false;
    bool session_changed = false;
    bool world_changed = false;
    bool player_changed = false;
    bool chat_changed = false;
    // Excess seen: a snapshot's chat log cut to its newest lines, a text longer than is shown.
    bool chat_lines_dropped = false;
    bool long_text = false;
};

// The resources a dispatch writes.
struct DispatchTargets {
    state::Session* session = nullptr;
    state::WorldState* world = nullptr;
    state::PlayerData* player = nullptr;
    ui::hud::ChatLog* chat = nullptr;
    std::vector<effects::FxEvent>* fx = nullptr;
};

// Takes the error or empties the inbox of `net` and applies it; `current` is this frame's state.
DispatchOutcome dispatch_messages(net::NetClient& net, state::AppState current,
                                  const DispatchTargets& targets);

} // namespace client::dispatch
