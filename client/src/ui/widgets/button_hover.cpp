/*
 * Gives menu buttons a background that follows the pointer. The system visits only buttons whose
 * Interaction changed and takes the colour from button_colour, so a background set elsewhere stays
 * until the next pointer change.
 */
#include "ui/widgets/button_hover.hpp"

#include "engine/ui/components.hpp"
#include "ui/widgets/components.hpp"
#include "ui/widgets/palette.hpp"

namespace client::ui::widgets {

engine::Color button_colour(engine::ui::Interaction state) {
    switch (state) {
    case engine::ui::Interaction::Pressed:
        return button_pressed;
    case engine::ui::Interaction::Hovered:
        return button_hovered;
    case engine::ui::Interaction::None:
        break;
    }
    // Reached for None, and for a value outside the enum.
    return button_idle;
}

void button_hover_system(engine::World& world) {
    using engine::ui::Interaction;
    for (auto [state, background] : world.query<const Interaction, engine::ui::BackgroundColor>(
             engine::With<MenuButton>{}, engine::Changed<Interaction>{}))
        background->color = button_colour(state);
}

} // namespace client::ui::widgets
