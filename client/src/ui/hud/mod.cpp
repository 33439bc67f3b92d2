/*
 * Connects the HUD to the app and works out whether the pointer is over it. `build` creates the
 * shared resources, ties building and tearing down the tree to entering and leaving the game
 * state, then registers the per-frame systems under one in-game condition. Systems cooperate
 * through resources such as `HudFlags` instead of calling each other.
 */
#include "ui/hud/mod.hpp"

#include "engine/app/state.hpp"
#include "engine/ui/interaction.hpp"
#include "state/app_state.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/pause.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/setup.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/ui_hovered.hpp"
#include "ui/hud/windows.hpp"

namespace client::ui::hud {

void HudPlugin::build(engine::App& app) const {
    app.init_resource<HeldItem>();
    app.init_resource<UiHovered>();
    app.init_resource<ChatLog>();
    app.init_resource<plates::FpsMode>();
    app.init_resource<windows::Dragging>();
    app.init_resource<plates::WorldLabels>();
    app.init_resource<HudFlags>();
    app.init_resource<admin::AdminState>();
    app.init_resource<admin::AdminStage>();

    // The pause menu's Settings entry leaves the game state too, so a visit to the settings screen
    // runs the teardown, and the next entry builds the tree anew.
    app.add_systems(engine::OnEnter(state::AppState::Game), setup::setup_hud);
    app.add_systems(engine::OnExit(state::AppState::Game), setup::teardown_hud);

    const auto in_game = engine::in_state(state::AppState::Game);
    app.add_systems(engine::Update, setup::apply_icon_paths).run_if(in_game);
    app.add_systems(engine::Update, ui_hover_system).run_if(in_game).label("ui_hover_system");
    app.add_systems(engine::Update, setup::hud_input_system)
        .run_if(in_game)
        .label("hud_input_system")
        .after("pick_system");
    app.add_systems(engine::Update, chat::chat_input_system, chat::update_chat_log,
                    plates::update_player_plate, plates::update_target_plate,
                    plates::update_world_labels, plates::fps_overlay)
        .run_if(in_game);
    app.add_systems(engine::Update, windows::ensure_windows, slots::slot_click_system,
                    slots::mouse_click_system, slots::tooltip_system, slots::held_item_follow,
                    windows::window_drag_system, windows::window_close_system)
        .run_if(in_game);
    app.add_systems(engine::Update, pause::ensure_pause_menu, pause::pause_menu_system)
        .run_if(in_game);
    app.add_systems(engine::Update, admin::ensure_admin_stage, admin::admin_window_system,
                    admin::admin_button_system)
        .run_if(in_game);
}

void ui_hover_system(engine::World& world) {
    bool over = false;
    // Pressed counts as over as well, so holding the mouse button down on a panel keeps the flag
    // set. With no `BlocksClicks` node the loop finds nothing and the flag becomes false.
    for (auto [state] : world.query<const engine::ui::Interaction>(engine::With<BlocksClicks>{}))
        over = over || state != engine::ui::Interaction::None;
    world.resource_mut<UiHovered>().value = over;
}

} // namespace client::ui::hud
