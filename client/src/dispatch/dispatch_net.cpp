#include "dispatch/dispatch_net.hpp"

#include "dispatch/dispatch.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/messages.hpp"
#include "ui/widgets/components.hpp"

namespace client::dispatch {
namespace {

// Writable access that does not stamp the resource; callers stamp only what they changed.
template <class R>
R* unstamped(engine::World& world) {
    return const_cast<R*>(world.try_resource<R>());
}

} // namespace

void dispatch_net(engine::World& world) {
    using state::AppState;
    const auto* net_view = world.try_resource<net::NetClient>();
    // Quiet frames touch nothing, so change filters downstream stay quiet too.
    if (!net_view || (!net_view->error && net_view->inbox.empty())) return;
    const auto* current = world.try_resource<engine::State<AppState>>();
    auto* session = unstamped<state::Session>(world);
    auto* world_state = unstamped<state::WorldState>(world);
    auto* player = unstamped<state::PlayerData>(world);
    auto* chat = unstamped<ui::hud::ChatLog>(world);
    if (!current || !session || !world_state || !player || !chat ||
        !world.has_resource<ui::widgets::TextFocus>() ||
        !world.has_resource<engine::NextState<AppState>>() ||
        !world.has_resource<engine::Messages<effects::FxEvent>>())
        return;

    std::vector<effects::FxEvent> fx;
    const DispatchTargets targets{session, world_state, player, chat, &fx};
    const DispatchOutcome out =
        dispatch_messages(world.resource_mut<net::NetClient>(), current->current, targets);

    if (out.session_changed) world.resource_mut<state::Session>();
    if (out.world_changed) world.resource_mut<state::WorldState>();
    if (out.player_changed) world.resource_mut<state::PlayerData>();
    if (out.chat_changed) world.resource_mut<ui::hud::ChatLog>();
    if (out.clear_text_focus) world.resource_mut<ui::widgets::TextFocus>() = {};
    if (out.next_state) world.resource_mut<engine::NextState<AppState>>().set(*out.next_state);
    for (effects::FxEvent& e : fx)
        world.write_message(std::move(e));
}

} // namespace client::dispatch
