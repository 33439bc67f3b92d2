#pragma once
// The dispatcher's targets and connection for tests: run() queues an inbox and dispatches it.
#include "dispatch/dispatch.hpp"

#include <utility>
#include <vector>

namespace client::dispatch {
// Each test file gets its own copy, as when the fixture stood in the file itself.
namespace {

struct Fixture {
    net::NetClient net;
    state::Session session;
    state::WorldState world;
    state::PlayerData player;
    ui::hud::ChatLog chat;
    std::vector<effects::FxEvent> fx;

    DispatchOutcome run(state::AppState current, std::vector<shared::proto::ServerMessage> inbox) {
        for (auto& m : inbox)
            net.inbox.push_back(std::move(m));
        return dispatch_messages(net, current, {&session, &world, &player, &chat, &fx});
    }
};

} // namespace
} // namespace client::dispatch
