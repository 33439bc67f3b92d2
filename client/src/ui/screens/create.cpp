/*
 * Builds the character creation form and handles its two buttons. Back requests the character
 * screen, while Create sends the typed name with the fixed `character_class` and requests no
 * state, so the form stays up after the message is sent.
 */
#include "ui/screens/create.hpp"

#include "engine/ui/components.hpp"
#include "net/net_client.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"
#include "ui/widgets/palette.hpp"

namespace client::ui::screens::create {

using namespace engine::ui;
using shared::proto::ClientMessage;

void setup_create_character(engine::World& world) {
    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, "Create Character", 48.0f);
    const engine::Entity field = widgets::spawn_text_field(cmd, root, "character name", 24, false);
    // `update_create_character` finds the field by this marker; without it the name would read as
    // empty and Create would do nothing.
    cmd.insert(field, CharNameField{});
    cmd.spawn_child(root, Node{}, Text{"Class: " + std::string(character_class)}, TextFont{20.0f},
                    TextColor{widgets::text_colour.with_alpha(0.7f)});
    spawn_action_button(cmd, root, "Create", MenuAction::Create);
    spawn_action_button(cmd, root, "Back", MenuAction::Back);
    spawn_notice(cmd, root);
}

void update_create_character(engine::World& world) {
    // Read once, before the buttons, so the name sent is the field's content in this run. An empty
    // one makes Create a silent no-op.
    const std::string name = field_value<CharNameField>(world);
    for (MenuAction a : actions(world)) {
        if (a == MenuAction::Back) {
            request_state(world, state::AppState::Characters);
        } else if (a == MenuAction::Create && !name.empty()) {
            world.resource_mut<net::NetClient>().send(
                ClientMessage{ClientMessage::CreateCharacter{name, std::string(character_class)}});
        }
    }
}

} // namespace client::ui::screens::create
