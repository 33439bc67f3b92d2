/*
 * Queues each MenuRoot's tree for removal; the deferred command leaves the running query
 * undisturbed.
 */
#include "ui/widgets/despawn_menu.hpp"

#include "ui/widgets/components.hpp"

namespace client::ui::widgets {

void despawn_menu(engine::World& world) {
    for (auto [e] : world.query<engine::Entity>(engine::With<MenuRoot>{}))
        world.commands().despawn_recursive(e);
}

} // namespace client::ui::widgets
