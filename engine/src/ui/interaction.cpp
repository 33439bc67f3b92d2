/*
 * Works out which targets the pointer hovers or presses. Targets come topmost first: one pass
 * marks hits down to the first blocking target, a second turns hits and button state into the next
 * Interaction.
 */
#include "engine/ui/interaction.hpp"

namespace engine::ui {

void update_interactions(std::span<const PickTarget> top_down, const PointerInput& pointer,
                         std::vector<Interaction>& next) {
    next.assign(top_down.size(), Interaction::None);
    std::vector<bool> hit(top_down.size(), false);
    if (pointer.cursor) {
        for (std::size_t i = 0; i < top_down.size(); ++i) {
            const PickTarget& t = top_down[i];
            if (t.mode == PickMode::Ignore || !t.rect.contains(*pointer.cursor)) continue;
            hit[i] = t.has_interaction;
            if (t.mode != PickMode::Block) continue;
            // The blocker hides what lies beneath it, but its own ancestors still count as hit, so
            // a button reacts under its label.
            for (int a = t.parent; a >= 0 && static_cast<std::size_t>(a) < top_down.size();
                 a = top_down[static_cast<std::size_t>(a)].parent) {
                const PickTarget& up = top_down[static_cast<std::size_t>(a)];
                if (up.mode != PickMode::Ignore && up.rect.contains(*pointer.cursor))
                    hit[static_cast<std::size_t>(a)] = up.has_interaction;
            }
            break;
        }
    }
    for (std::size_t i = 0; i < top_down.size(); ++i) {
        const PickTarget& t = top_down[i];
        if (!t.has_interaction) continue;
        // A press lasts while the button is held, even once the cursor has left the target.
        if (t.current == Interaction::Pressed && pointer.left_held && !pointer.left_just_pressed) {
            next[i] = Interaction::Pressed;
        } else if (hit[i]) {
            next[i] = pointer.left_just_pressed ? Interaction::Pressed : Interaction::Hovered;
        }
    }
}

} // namespace engine::ui
