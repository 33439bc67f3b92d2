#pragma once
// Builders for the pieces every pre-game screen is made of.
//
// Use: a screen's enter system calls spawn_screen_root, then spawns its widgets as children of
// the root top to bottom. Everything goes through deferred commands; the caller adds the
// markers by which it finds its widgets (MenuButton + MenuAction on buttons, a field marker).

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

#include <cstddef>
#include <string>

namespace client::ui::widgets {

// Spawns a full-window column with its children centred; returns the root (has MenuRoot).
engine::Entity spawn_screen_root(engine::Commands& cmd);
// Spawns a title text under `parent`.
void spawn_title(engine::Commands& cmd, engine::Entity parent, std::string text, float size);
// Spawns a 240 x 64 button with its label under `parent`; returns the button.
engine::Entity spawn_menu_button(engine::Commands& cmd, engine::Entity parent, std::string label);
// Spawns a 300 x 40 text field with its label under `parent`; returns the field.
engine::Entity spawn_text_field(engine::Commands& cmd, engine::Entity parent,
                                std::string placeholder, std::size_t max_len, bool address_only);

} // namespace client::ui::widgets
