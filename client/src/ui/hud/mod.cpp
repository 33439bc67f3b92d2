#include "ui/hud/mod.hpp"

#include "engine/app/state.hpp"
#include "engine/ui/interaction.hpp"
#include "state/app_state.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_flags.hpp"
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
    app.init_resource<FpsMode>();
    app.init_resource<Dragging>();
    app.init_resource<WorldLabels>();
    app.init_resource<HudFlags>();
    app.init_resource<AdminState>();
    app.init_resource<AdminStage>();

    app.add_systems(engine::OnEnter(state::AppState::Game), setup_hud);
    app.add_systems(engine::OnExit(state::AppState::Game), teardown_hud);

    const auto in_game = engine::in_state(state::AppState::Game);
    app.add_systems(engine::Update, apply_icon_paths).run_if(in_game);
    app.add_systems(engine::Update, ui_hover_system).run_if(in_game).label("ui_hover_system");
    app.add_systems(engine::Update, hud_input_system)
        .run_if(in_game)
        .label("hud_input_system")
        .after("pick_system");
    // Chat: chat_input_system, update_chat_log.
    // Plates: update_player_plate, update_target_plate, update_world_labels, fps_overlay.
    app.add_systems(engine::Update, ensure_windows, slot_click_system, mouse_click_system,
                    tooltip_system, held_item_follow, window_drag_system, window_close_system)
        .run_if(in_game);
    // Pause menu: ensure_pause_menu, pause_menu_system.
    // Mob catalogue: ensure_admin_stage, admin_window_system, admin_button_system.
}

void ui_hover_system(engine::World& world) {
    bool over = false;
    for (auto [state] : world.query<const engine::ui::Interaction>(engine::With<BlocksClicks>{}))
        over = over || state != engine::ui::Interaction::None;
    world.resource_mut<UiHovered>().value = over;
}

} // namespace client::ui::hud
