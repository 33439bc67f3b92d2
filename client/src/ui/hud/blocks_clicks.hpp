#pragma once
// Marks a HUD node over which a click must not reach the world. Such nodes also carry the
// pointer interaction state.

namespace client::ui::hud {

struct BlocksClicks {};

} // namespace client::ui::hud
