/*
 * Collects an account name and sends it to the server as a Login or CreateAccount message. The
 * name travels from the text field through store_name into the session, and into the options file
 * when remembering is on. Nothing here leaves for the next screen on success; the only state
 * requested is JoinServer, on "Back". The check box has no state of its own: its dot mirrors
 * Options::remember_name.
 */
#include "ui/screens/login.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/ui/components.hpp"
#include "net/net_client.hpp"
#include "state/session.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"
#include "ui/widgets/palette.hpp"

namespace client::ui::screens::login {

using namespace engine::ui;
using shared::proto::ClientMessage;

namespace {

Display dot_display(bool remember) {
    return remember ? Display::Flex : Display::None;
}

// Stores the name in the session and, when remembering, in the options file.
void store_name(engine::World& world, const std::string& name) {
    world.resource_mut<state::Session>().account = name;
    // An empty name still becomes the session's account but never overwrites the remembered one.
    // With remembering off, the file is not touched at all.
    if (world.resource<state::Options>().remember_name && !name.empty()) {
        world.resource_mut<state::Options>().saved_name = name;
        save_options(world);
    }
}

void spawn_remember_row(engine::Commands& cmd, engine::Entity root, bool remember) {
    Node row;
    row.align_items = AlignItems::Center;
    row.padding = UiRect::all(Val::px(4));
    row.column_gap = Val::px(10);
    // The row itself is the button, so a click on the box or on the caption toggles the option.
    // The box and the dot inside it are plain nodes.
    const engine::Entity toggle = cmd.spawn_child(
        root, Button{}, Interaction::None, widgets::MenuButton{}, MenuAction::ToggleRemember, row,
        BackgroundColor{engine::Color::none()}, BorderRadius::all(4.0f));
    Node box;
    box.width = Val::px(20);
    box.height = Val::px(20);
    box.border = UiRect::all(Val::px(2));
    box.justify_content = JustifyContent::Center;
    box.align_items = AlignItems::Center;
    const engine::Entity check =
        cmd.spawn_child(toggle, box, BackgroundColor{widgets::field_background},
                        BorderColor::all(widgets::box_border));
    Node dot;
    dot.width = Val::px(10);
    dot.height = Val::px(10);
    // A hidden dot uses Display::None; the box around it has a fixed size, so the row does not
    // shift when the dot comes and goes.
    dot.display = dot_display(remember);
    cmd.spawn_child(check, dot, BackgroundColor{widgets::text_colour}, RememberDot{});
    cmd.spawn_child(toggle, Node{}, Text{"Remember Name"}, TextFont{16.0f},
                    TextColor{widgets::text_colour.with_alpha(0.8f)});
}

} // namespace

void setup_login(engine::World& world) {
    const auto& session = world.resource<state::Session>();
    const auto& options = world.resource<state::Options>();
    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, "Login", 48.0f);
    cmd.spawn_child(root, Node{}, Text{"Server: " + session.server}, TextFont{14.0f},
                    TextColor{widgets::text_colour.with_alpha(0.6f)});
    const engine::Entity field = widgets::spawn_text_field(cmd, root, "account name", 24, false);
    cmd.insert(field, AccountField{});
    // Replaces the whole TextField component the builder inserted, so it has to come after the
    // builder call and repeat its placeholder, limit and address flag. If those differ, a
    // prefilled field behaves differently from an empty one.
    if (options.remember_name && !options.saved_name.empty())
        cmd.insert(field, widgets::TextField{options.saved_name, "account name", 24, false});
    spawn_remember_row(cmd, root, options.remember_name);
    spawn_action_button(cmd, root, "Login", MenuAction::Login);
    spawn_action_button(cmd, root, "Create Account", MenuAction::CreateAccount);
    spawn_action_button(cmd, root, "Back", MenuAction::Back);
    spawn_notice(cmd, root);
}

void update_login(engine::World& world) {
    // Read once, before the actions, so each action of this frame works with the same name.
    const std::string name = field_value<AccountField>(world);
    bool login = false;
    for (MenuAction a : actions(world)) {
        switch (a) {
        case MenuAction::Back:
            // Going back gives up the connection, so the join screen starts without one.
            world.resource_mut<net::NetClient>().disconnect();
            request_state(world, state::AppState::JoinServer);
            break;
        case MenuAction::Login:
            // Only noted here and carried out after the loop, so a click and Enter in the same
            // frame send a single Login.
            login = true;
            break;
        case MenuAction::CreateAccount:
            // Sent even for an empty name: the server answers it like any other.
            store_name(world, name);
            world.resource_mut<net::NetClient>().send(
                ClientMessage{ClientMessage::CreateAccount{name}});
            break;
        case MenuAction::ToggleRemember: {
            auto& options = world.resource_mut<state::Options>();
            options.remember_name = !options.remember_name;
            // Turning the option off also erases the saved name, so the save below removes it from
            // the file. Turning it on saves only the flag; the name follows at the next login or
            // account creation.
            if (!options.remember_name) options.saved_name.clear();
            save_options(world);
            break;
        }
        default:
            break;
        }
    }
    const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
    if (keys && keys->just_pressed(engine::KeyCode::Enter)) login = true;
    // Unlike account creation, a login with an empty name is dropped without a message.
    if (login && !name.empty()) {
        store_name(world, name);
        world.resource_mut<net::NetClient>().send(ClientMessage{ClientMessage::Login{name}});
    }
}

void update_remember_dot(engine::World& world) {
    const Display wanted = dot_display(world.resource<state::Options>().remember_name);
    for (auto [node] : world.query<Node>(engine::With<RememberDot>{})) {
        // Compared first, so the node is written only when the option has flipped.
        if (node.get().display != wanted) node->display = wanted;
    }
}

} // namespace client::ui::screens::login
