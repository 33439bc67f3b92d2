#pragma once
// Whether the pointer is over a HUD panel, so a click there does not also pick in the world.

namespace client::ui::hud {

struct UiHovered {
    bool value = false;
};

} // namespace client::ui::hud
