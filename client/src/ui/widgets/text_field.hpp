#pragma once
// Keyboard focus and typing for every TextField, pre-game fields and the HUD chat bar alike.
//
// Rules: pressing a field focuses it; a left click that presses no field clears the focus; the
// focused field takes the pressed (and repeated) keys: Backspace removes one whole character,
// character keys append their characters, every other named key types nothing (a field marked
// `TypedByOwner` is typed into by its owner with `apply_key` instead). Labels and borders are
// redrawn every frame: value + "_" when focused, the dimmed placeholder when empty.

#include "engine/ecs/world.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "ui/widgets/components.hpp"

#include <string_view>

namespace client::ui::widgets {

// True when an address-only field accepts the character (ASCII letter, digit, '-', '.', ':').
bool address_char(std::string_view utf8_char);
// Applies one keyboard message to a field's value by the typing rules.
void apply_key(TextField& field, const engine::KeyboardInput& input);
// The label text of a field: value plus caret when focused, else the placeholder.
std::string label_text(const TextField& field, bool focused);
// Focus, typing and label/border refresh; every frame, every state.
void text_field_system(engine::World& world);

} // namespace client::ui::widgets
