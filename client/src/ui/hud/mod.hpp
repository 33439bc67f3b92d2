#pragma once
// The in-game HUD.
//
// What: `HudPlugin` creates the HUD's shared resources (`UiHovered`, then `ChatLog`) and keeps
// `UiHovered` up to date in the game state. Not yet: plates, windows, chat, pause menu.
// Use: start-up adds it after the world plugin; mark HUD panels with `BlocksClicks`.

#include "engine/app/app.hpp"

namespace client::ui::hud {

struct HudPlugin {
    void build(engine::App& app) const;
};

// Sets `UiHovered` when any `BlocksClicks` node is hovered or pressed; written every frame.
void ui_hover_system(engine::World& world);

} // namespace client::ui::hud
