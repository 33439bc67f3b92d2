/*
 * Spawns the title menu and acts on its buttons. Each button carries a MenuAction; the update
 * walks the actions reported for the frame and turns them into a state request or an exit message.
 * Actions that belong to other screens are ignored.
 */
#include "ui/screens/intro.hpp"

#include "engine/app/app_exit.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"

namespace client::ui::screens::intro {

void setup_intro(engine::World& world) {
    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, std::string(game_title), 64.0f);
    spawn_action_button(cmd, root, "Join Server", MenuAction::JoinServer);
    spawn_action_button(cmd, root, "Settings", MenuAction::Settings);
    spawn_action_button(cmd, root, "Quit Game", MenuAction::Quit);
    spawn_notice(cmd, root);
}

void update_intro(engine::World& world) {
    for (MenuAction a : actions(world)) {
        switch (a) {
        case MenuAction::JoinServer:
            request_state(world, state::AppState::JoinServer);
            break;
        case MenuAction::Settings:
            // The settings screen's "Back" requests whatever state is stored here, so it has to be
            // written before that screen can be used.
            world.resource_mut<state::SettingsReturn>().state = state::AppState::Intro;
            request_state(world, state::AppState::Settings);
            break;
        case MenuAction::Quit:
            world.write_message(engine::AppExit::success());
            break;
        default:
            break;
        }
    }
}

} // namespace client::ui::screens::intro
