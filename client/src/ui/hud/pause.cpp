/*
 * Keeps the pause overlay in step with `HudFlags::paused` and turns presses on its buttons into
 * state changes and network messages. Each button carries its `PauseAction` as a component, which
 * is how `pause_menu_system` knows what was pressed. The two systems share no other link than the
 * flag: an action clears it, and `ensure_pause_menu` then removes the overlay.
 */
#include "ui/hud/pause.hpp"

#include "engine/app/app_exit.hpp"
#include "engine/app/state.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "net/net_client.hpp"
#include "proto/message.hpp"
#include "state/app_state.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/hud_flags.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include <optional>
#include <string>
#include <vector>

namespace client::ui::hud::pause {

using namespace engine::ui;
using state::AppState;

namespace {

constexpr engine::Color button_colour = engine::Color::srgb(0.25f, 0.28f, 0.30f);
constexpr engine::Color text_colour = engine::Color::srgb(0.95f, 0.95f, 0.95f);

struct Entry {
    const char* label;
    PauseAction action;
};
// Array order is the order on screen, top to bottom, since the root lays its children out as a
// column. It is free to differ from the enum's values: the action travels with the button, not its
// position.
constexpr Entry entries[] = {
    {"Resume", PauseAction::Resume},     {"Characters", PauseAction::Characters},
    {"Settings", PauseAction::Settings}, {"Log Out", PauseAction::LogOut},
    {"Quit Game", PauseAction::Quit},
};

void spawn_overlay(engine::Commands& cmd) {
    Node root;
    root.position_type = PositionType::Absolute;
    root.width = Val::percent(100);
    root.height = Val::percent(100);
    root.flex_direction = FlexDirection::Column;
    root.align_items = AlignItems::Center;
    root.justify_content = JustifyContent::Center;
    root.row_gap = Val::px(10);
    // The overlay covers the whole window: a click on it or its buttons is not a click on the
    // world or on a window beneath.
    const engine::Entity overlay = cmd.spawn(
        PauseRoot{}, world::GameEntity{}, BlocksClicks{}, Interaction::None, FocusPolicy::Block,
        root, BackgroundColor{engine::Color::srgb(0.0f, 0.0f, 0.0f, 0.5f)});
    for (const Entry& entry : entries) {
        Node node;
        node.width = Val::px(220);
        node.height = Val::px(44);
        node.align_items = AlignItems::Center;
        node.justify_content = JustifyContent::Center;
        const engine::Entity button =
            cmd.spawn_child(overlay, Button{}, Interaction::None, entry.action, node,
                            BackgroundColor{button_colour}, BorderRadius::all(6.0f));
        cmd.spawn_child(button, Node{}, Text{entry.label}, TextFont{18.0f}, TextColor{text_colour});
    }
}

// Writes one request when connected; a missing connection or failed write drops it.
void send(engine::World& world, shared::proto::ClientMessage message) {
    world.resource_mut<net::NetClient>().send(message);
}

} // namespace

// Compares the flag with whether a root exists and acts only on a mismatch, so repeated runs
// neither stack overlays nor despawn twice.
void ensure_pause_menu(engine::World& world) {
    const bool paused = world.resource<HudFlags>().paused;
    std::optional<engine::Entity> root;
    for (auto [e] : world.query<engine::Entity>(engine::With<PauseRoot>{})) {
        root = e;
        break;
    }
    if (paused && !root) spawn_overlay(world.commands());
    if (!paused && root) world.commands().despawn_recursive(*root);
}

void pause_menu_system(engine::World& world) {
    // Presses are collected first and acted on afterwards, so no action changes the world while
    // the query is being walked.
    std::vector<PauseAction> pressed;
    for (auto [state, action] :
         world.query<const Interaction, const PauseAction>(engine::Changed<Interaction>{})) {
        // The change filter also lets through hovering and release; only a change to Pressed
        // counts. A button held down without a new write does not fire again.
        if (state == Interaction::Pressed) pressed.push_back(action);
    }
    using shared::proto::ClientMessage;
    for (PauseAction action : pressed) {
        switch (action) {
        case PauseAction::Resume:
            world.resource_mut<HudFlags>().paused = false;
            break;
        case PauseAction::Characters:
            send(world, ClientMessage{ClientMessage::LeaveWorld{}});
            world.resource_mut<engine::NextState<AppState>>().set(AppState::Characters);
            break;
        case PauseAction::LogOut:
            // Drops the connection without sending a message first, unlike Quit, which sends
            // `Logout`, and Characters, which sends `LeaveWorld` and keeps the connection.
            world.resource_mut<net::NetClient>().disconnect();
            world.resource_mut<engine::NextState<AppState>>().set(AppState::Intro);
            break;
        case PauseAction::Settings:
            // The character stops while the settings screen is open (the game is left and its
            // movement keys are not read); on return the held direction is sent afresh.
            if (world.resource<world::input::MoveInput>().value != shared::proto::Vec2{})
                send(world, ClientMessage{ClientMessage::Move{shared::proto::Vec2{}}});
            // Cleared here so that the overlay is not spawned again when the game state is next
            // entered.
            world.resource_mut<HudFlags>().paused = false;
            // Records the game as the state to go back to, before the switch to the settings
            // screen is requested.
            world.resource_mut<state::SettingsReturn>().state = AppState::Game;
            world.resource_mut<engine::NextState<AppState>>().set(AppState::Settings);
            break;
        case PauseAction::Quit:
            send(world, ClientMessage{ClientMessage::Logout{}});
            world.write_message(engine::AppExit::success());
            break;
        }
    }
}

} // namespace client::ui::hud::pause
