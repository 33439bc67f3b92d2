#pragma once
// Small helpers the screens share: state requests, the options file, field values, buttons.

#include "engine/app/state.hpp"
#include "engine/ecs/world.hpp"
#include "state/app_state.hpp"
#include "state/options.hpp"
#include "state/options_path.hpp"
#include "ui/screens/menu_action.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/components.hpp"

#include <string>

namespace client::ui::screens {

// Requests a move to `s` at the next state transition (the last request of a frame wins).
inline void request_state(engine::World& world, state::AppState s) {
    world.resource_mut<engine::NextState<state::AppState>>().set(s);
}

// Writes the options to the configured file (the working directory's by default).
inline void save_options(engine::World& world) {
    const auto* path = world.try_resource<state::OptionsPath>();
    world.resource<state::Options>().save(path ? path->file
                                               : std::filesystem::path(state::options_file_name));
}

// The value of the first text field carrying marker M; empty when there is none.
template <class M>
std::string field_value(engine::World& world) {
    for (auto [field] : world.query<const widgets::TextField>(engine::With<M>{}))
        return field.value;
    return {};
}

// A standard button with its action: spawn_menu_button plus MenuButton and the action.
inline engine::Entity spawn_action_button(engine::Commands& cmd, engine::Entity parent,
                                          std::string label, MenuAction action) {
    const engine::Entity b = widgets::spawn_menu_button(cmd, parent, std::move(label));
    cmd.add([b, action](engine::World& w) {
        w.insert(b, widgets::MenuButton{});
        w.insert(b, action);
    });
    return b;
}

} // namespace client::ui::screens
