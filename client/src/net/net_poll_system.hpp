#pragma once
// The frame's network step as a system: runs `net_poll` on the world's `NetClient`.

#include "engine/ecs/world.hpp"

namespace client::net {

// Picks up the connect result, reads the socket and decodes frames into the inbox.
void net_poll_system(engine::World& world);

} // namespace client::net
