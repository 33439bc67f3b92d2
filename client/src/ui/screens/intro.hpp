#pragma once
// The title screen (AppState::Intro): "Join Server", "Settings", "Quit Game".

#include "engine/ecs/world.hpp"

#include <string_view>

namespace client::ui::screens::intro {

inline constexpr std::string_view game_title = "BrimlowGame";

// Builds the title screen; on entering AppState::Intro.
void setup_intro(engine::World& world);
// Handles the title screen's buttons; every frame in AppState::Intro.
void update_intro(engine::World& world);

} // namespace client::ui::screens::intro
