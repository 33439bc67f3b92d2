/*
 * Turns pointer states into menu actions: the change filter drops held buttons and the `Pressed`
 * test drops hovers and releases.
 */
#include "ui/screens/actions.hpp"

#include "engine/ui/interaction.hpp"

namespace client::ui::screens {

std::vector<MenuAction> actions(engine::World& world) {
    using engine::ui::Interaction;
    std::vector<MenuAction> out;
    for (auto [state, action] :
         world.query<const Interaction, const MenuAction>(engine::Changed<Interaction>{})) {
        if (state == Interaction::Pressed) out.push_back(action);
    }
    return out;
}

} // namespace client::ui::screens
