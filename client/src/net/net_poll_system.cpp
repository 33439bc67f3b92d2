/*
 * Looks the client up each frame, so a world without one does nothing.
 */
#include "net/net_poll_system.hpp"

#include "net/net_client.hpp"

namespace client::net {

void net_poll_system(engine::World& world) {
    if (NetClient* net = world.try_resource_mut<NetClient>()) net_poll(*net);
}

} // namespace client::net
