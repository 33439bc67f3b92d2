/*
 * Lets the player pick a server and follows the connection attempt until it succeeds or fails.
 * Buttons and Enter all end in connect_to, which records the address and starts NetClient; later
 * frames read the outcome from NetClient's flags. Progress and failures reach the player through
 * Session::notice.
 */
#include "ui/screens/join.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "net/server_address.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"

#include <utility>

namespace client::ui::screens::join {

void connect_to(net::NetClient& net, state::Session& session, std::string address) {
    // Kept in the session because the login screen shows it as "Server: ...".
    session.server = address;
    session.notice = "Connecting...";
    net.connect(address);
}

void setup_join_server(engine::World& world) {
    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, "Join Server", 48.0f);
    spawn_action_button(cmd, root, world.resource<net::PublicServer>().host,
                        MenuAction::PublicServer);
    spawn_action_button(cmd, root, "Local Server", MenuAction::LocalServer);
    const engine::Entity field =
        widgets::spawn_text_field(cmd, root, "server ip (e.g. 127.0.0.1)", 64, true);
    cmd.insert(field, IpField{});
    spawn_action_button(cmd, root, "Connect", MenuAction::Connect);
    spawn_action_button(cmd, root, "Back", MenuAction::Back);
    spawn_notice(cmd, root);
}

void update_join_server(engine::World& world) {
    auto connect = [&world](std::string address) {
        connect_to(world.resource_mut<net::NetClient>(), world.resource_mut<state::Session>(),
                   std::move(address));
    };
    for (MenuAction a : actions(world)) {
        switch (a) {
        case MenuAction::Connect:
            connect(net::typed_address(field_value<IpField>(world)));
            break;
        case MenuAction::LocalServer:
            connect("127.0.0.1:" + std::to_string(net::default_port));
            break;
        case MenuAction::PublicServer:
            // The host is shown bare on the button and gets the default port here, so it must not
            // carry a port itself.
            connect(world.resource<net::PublicServer>().host + ":" +
                    std::to_string(net::default_port));
            break;
        case MenuAction::Back:
            request_state(world, state::AppState::Intro);
            break;
        default:
            break;
        }
    }
    // Enter does the same as "Connect"; without a keyboard resource only the buttons work.
    const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
    if (keys && keys->just_pressed(engine::KeyCode::Enter))
        connect(net::typed_address(field_value<IpField>(world)));

    const auto& net = world.resource<net::NetClient>();
    if (net.connected) {
        request_state(world, state::AppState::Login);
    } else if (net.error) {
        auto& client = world.resource_mut<net::NetClient>();
        std::string text = std::move(*client.error);
        // Moving the text out leaves the optional engaged, so it must be reset or the same failure
        // would be reported again next frame.
        client.error.reset();
        world.resource_mut<state::Session>().notice = std::string(connection_failed_prefix) + text;
    }
}

void cleanup_join_server(engine::World& world) {
    auto* net = world.try_resource<net::NetClient>();
    // Only an attempt still in progress is dropped. A connection that already stands has to
    // survive this exit, because the login screen sends its messages over it.
    if (net && net->connecting) world.resource_mut<net::NetClient>().disconnect();
}

} // namespace client::ui::screens::join
