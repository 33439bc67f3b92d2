#pragma once
// Clears the open pre-game screen when its state is left.

#include "engine/ecs/world.hpp"

namespace client::ui::widgets {

// Despawns every MenuRoot with all its descendants (deferred); exit schedule of each screen.
void despawn_menu(engine::World& world);

} // namespace client::ui::widgets
