#pragma once
// The dispatcher as a system over the world; runs right after `net_poll_system`.

#include "engine/ecs/world.hpp"

namespace client::dispatch {

// Applies this frame's connection error or queued server messages to the world's resources,
// the `FxEvent` messages and the `AppState` request. Needs the core resources, `ChatLog`,
// `TextFocus` and the registered `FxEvent` message; does nothing while one is missing.
void dispatch_net(engine::World& world);

} // namespace client::dispatch
