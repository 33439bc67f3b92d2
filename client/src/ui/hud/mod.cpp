#include "ui/hud/mod.hpp"

#include "engine/app/state.hpp"
#include "engine/ui/interaction.hpp"
#include "state/app_state.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/ui_hovered.hpp"

namespace client::ui::hud {

void HudPlugin::build(engine::App& app) const {
    app.init_resource<UiHovered>();
    app.init_resource<ChatLog>();
    app.add_systems(engine::Update, ui_hover_system)
        .run_if(engine::in_state(state::AppState::Game))
        .label("ui_hover_system");
}

void ui_hover_system(engine::World& world) {
    bool over = false;
    for (auto [state] : world.query<const engine::ui::Interaction>(engine::With<BlocksClicks>{}))
        over = over || state != engine::ui::Interaction::None;
    world.resource_mut<UiHovered>().value = over;
}

} // namespace client::ui::hud
