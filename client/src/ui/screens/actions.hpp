#pragma once
// Which pre-game buttons fired in this frame.
//
// A button fires once per press, in the frame its pointer state becomes pressed; holding it
// fires nothing more and releasing fires nothing. Call once per frame from a screen's update
// system: "changed" is measured against that system's previous run.

#include "engine/ecs/world.hpp"
#include "ui/screens/menu_action.hpp"

#include <vector>

namespace client::ui::screens {

// The actions of the buttons pressed since the calling system last ran, in query order.
std::vector<MenuAction> actions(engine::World& world);

} // namespace client::ui::screens
