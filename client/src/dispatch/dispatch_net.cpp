/*
 * Lends the world's resources to `dispatch_messages` as plain pointers and then carries out what
 * its outcome asks for. The pointers are taken unmarked, so a resource counts as changed only
 * through the explicit marks after the dispatch. Effect events pass through a local vector and
 * become world messages at the end.
 */
#include "dispatch/dispatch_net.hpp"

#include "bounds/excess_log.hpp"
#include "dispatch/dispatch.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/messages.hpp"
#include "ui/widgets/components.hpp"

namespace client::dispatch {
void dispatch_net(engine::World& world) {
    using state::AppState;
    const auto* net_view = world.try_resource<net::NetClient>();
    // Quiet frames touch nothing, so change filters downstream stay quiet too.
    if (!net_view || (!net_view->error && net_view->inbox.empty())) return;
    const auto* current = world.try_resource<engine::State<AppState>>();
    auto* session = world.try_resource_mut_unmarked<state::Session>();
    auto* world_state = world.try_resource_mut_unmarked<state::WorldState>();
    auto* player = world.try_resource_mut_unmarked<state::PlayerData>();
    auto* chat = world.try_resource_mut_unmarked<ui::hud::ChatLog>();
    // This check has to come before the dispatch, which empties the inbox: returning here leaves
    // the error and the messages in place for a later frame.
    if (!current || !session || !world_state || !player || !chat ||
        !world.has_resource<ui::widgets::TextFocus>() ||
        !world.has_resource<engine::NextState<AppState>>() ||
        !world.has_resource<engine::Messages<effects::FxEvent>>())
        return;

    // `DispatchTargets` takes a plain vector, which keeps the dispatch itself free of the world.
    std::vector<effects::FxEvent> fx;
    const DispatchTargets targets{session, world_state, player, chat, &fx};
    const DispatchOutcome out =
        dispatch_messages(world.resource_mut<net::NetClient>(), current->current, targets);

    // Only what a message actually wrote counts as changed for the systems downstream.
    if (out.session_changed) world.mark_resource_changed<state::Session>();
    if (out.world_changed) world.mark_resource_changed<state::WorldState>();
    if (out.player_changed) world.mark_resource_changed<state::PlayerData>();
    if (out.chat_changed) world.mark_resource_changed<ui::hud::ChatLog>();
    if (out.clear_text_focus) world.resource_mut<ui::widgets::TextFocus>() = {};
    if (out.next_state) world.resource_mut<engine::NextState<AppState>>().set(*out.next_state);
    // Written in the order the server's messages arrived, which `newest_events` relies on when it
    // keeps the tail.
    for (effects::FxEvent& e : fx)
        world.write_message(std::move(e));
    if (out.chat_lines_dropped)
        bounds::log_excess(world, bounds::Excess::ChatLines,
                           "a snapshot's chat log was cut to its newest lines");
    if (out.long_text)
        bounds::log_excess(world, bounds::Excess::LongText,
                           "a server text longer than is shown was cut on screen");
}

} // namespace client::dispatch
