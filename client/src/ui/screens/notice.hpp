#pragma once
// The status line at the bottom of every pre-game screen, showing Session::notice.

#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"

namespace client::ui::screens {

// Marks a screen's status text.
struct NoticeText {};

// Spawns an empty status text (size 16, red) under `parent`.
void spawn_notice(engine::Commands& cmd, engine::Entity parent);
// Copies Session::notice into every status text whose string differs; every frame.
void update_notice(engine::World& world);

} // namespace client::ui::screens
