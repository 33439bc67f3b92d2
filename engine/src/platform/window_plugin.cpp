/*
 * Spawns the primary window entity, sets up the render hooks and installs the SDL runner; the
 * lookup finds that entity again.
 */
#include "engine/platform/window_plugin.hpp"

#include "engine/platform/frame_runner.hpp"

namespace engine {

void WindowPlugin::build(App& app) {
    app.world().spawn(Window(primary_window), PrimaryWindow{});
    app.init_resource<RenderHooks>();
    app.set_runner(run_sdl);
}

std::optional<Entity> primary_window(World& world) {
    std::optional<Entity> found;
    for (auto [e] : world.query<Entity>(With<PrimaryWindow>{}, With<Window>{})) {
        // Two matches give none, not an arbitrary one.
        if (found) return std::nullopt;
        found = e;
    }
    return found;
}

} // namespace engine
