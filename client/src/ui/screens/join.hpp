#pragma once
// The join screen (AppState::JoinServer): the public server, the local server or a typed
// address; moves on to the login screen as soon as the connection stands.
//
// Order with the network systems: update_join_server runs after net_poll_system and before
// dispatch_net (by their labels), so in the frame an attempt fails this screen takes the error
// and shows "Connection failed: ..." rather than dispatch's "Disconnected: ...", and in the
// frame the stream is installed it moves on at once.

#include "engine/ecs/world.hpp"
#include "net/net_client.hpp"
#include "state/session.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace client::ui::screens::join {

// Marks the address field.
struct IpField {};

inline constexpr std::string_view connection_failed_prefix = "Connection failed: ";

// Labels of the network systems this screen orders itself against.
inline constexpr std::string_view net_poll_label = "net_poll_system";
inline constexpr std::string_view dispatch_label = "dispatch_net";

// Stores the address in the session, sets "Connecting..." and starts the attempt.
void connect_to(net::NetClient& net, state::Session& session, std::string address);

// Builds the join screen; on entering AppState::JoinServer.
void setup_join_server(engine::World& world);
// Buttons, Enter, and the attempt's outcome; every frame in AppState::JoinServer.
void update_join_server(engine::World& world);
// Abandons an attempt still under way; on leaving AppState::JoinServer.
void cleanup_join_server(engine::World& world);

} // namespace client::ui::screens::join
