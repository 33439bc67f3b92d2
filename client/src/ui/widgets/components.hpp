#pragma once
// The menu widgets' components and the keyboard focus.
//
// What: markers for screen roots and standard buttons, the one-line text field and its label,
// and `TextFocus`, the field that takes typed keys. Not: the systems (text_field.hpp,
// button_hover.hpp) or the builders (builders.hpp).

#include "engine/ecs/entity.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace client::ui::widgets {

// Root node of one pre-game screen; despawned with its descendants when the screen is left.
struct MenuRoot {};

// A standard menu button, recoloured by pointer state.
struct MenuButton {};

// An editable one-line text.
struct TextField {
    std::string value;
    std::string placeholder;
    // Bytes; a character is appended only while the value is shorter than this.
    std::size_t max_len = 0;
    // Only ASCII letters, digits, '-', '.' and ':' are accepted.
    bool address_only = false;
};

// The text child of a field that shows its value with the caret, or its placeholder.
struct TextFieldLabel {};

// A field whose owner types into it itself, so that its own keys (the chat bar's Enter and
// Escape) and the characters between them apply in the order typed; the text field system
// leaves such a field's value alone.
struct TypedByOwner {};

// The focused text field. A focus naming a gone entity (or one without a field) acts as none.
struct TextFocus {
    std::optional<engine::Entity> entity;
};

} // namespace client::ui::widgets
