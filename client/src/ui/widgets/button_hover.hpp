#pragma once
// Recolours standard menu buttons (MenuButton) by pointer state. A newly spawned button counts
// as changed, so every button shows the colour of its state from its first frame.

#include "engine/core/color.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/interaction.hpp"

namespace client::ui::widgets {

// The background of a standard button in the given pointer state.
engine::Color button_colour(engine::ui::Interaction state);
// Writes the background of every MenuButton whose pointer state changed; every frame.
void button_hover_system(engine::World& world);

} // namespace client::ui::widgets
