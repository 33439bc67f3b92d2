/*
 * Runs frames of an App against a window backend. Each frame polls events, feeds them into the
 * world, updates the app, then applies the window, runs the render hooks and presents. run_sdl
 * repeats such steps on a real window until the app exits.
 */
#include "engine/platform/frame_runner.hpp"

#include "engine/log/log.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/platform/windowed_app.hpp"

namespace engine {

void add_render_hook(App& app, WorldRenderHook hook) {
    app.world().init_resource<RenderHooks>().hooks.push_back(std::move(hook));
}

namespace {

// Writes every message of `list` when M is registered.
template <class M>
void forward_messages(World& world, std::vector<M>& list) {
    // Without the registered message type the list is dropped.
    if (!world.has_resource<Messages<M>>()) return;
    for (M& m : list)
        world.write_message(std::move(m));
}

} // namespace

void feed_input(World& world, const InputEvents& events) {
    // The shared input step works on a FrameInput; the button sets move in and out of it.
    FrameInput input;
    auto* keys = world.try_resource_mut<ButtonInput<KeyCode>>();
    auto* mouse = world.try_resource_mut<ButtonInput<MouseButton>>();
    // The button sets are moved out, not copied, so the world's own are unusable until they are
    // moved back below; nothing in between may read them.
    if (keys) input.keys = std::move(*keys);
    if (mouse) input.mouse_buttons = std::move(*mouse);
    begin_input_frame(input);

    const std::optional<Entity> primary = primary_window(world);
    Window window;
    if (primary) window = *world.get<Window>(*primary);
    // Events are applied to a copy, and this second copy is what shows whether they changed
    // anything. Without a primary window they land in a default Window that is thrown away.
    const Window before = window;
    apply_input_events(events, input, window);
    // Written only on a real difference, so change filters on Window stay meaningful.
    if (primary && !(window == before)) *world.get_mut<Window>(*primary) = window;

    if (keys) *keys = std::move(input.keys);
    if (mouse) *mouse = std::move(input.mouse_buttons);
    forward_messages(world, input.keyboard);
    forward_messages(world, input.wheel);
    if (input.close_requested) world.write_message(AppExit::success());
}

bool run_one_frame(App& app, WindowBackend& backend, Screenshot* capture) {
    World& world = app.world();
    InputEvents events;
    backend.poll_events(events);
    feed_input(world, events);
    app.update();
    // An exit ends the frame before the window is applied or anything is drawn, and `capture`
    // stays untouched.
    if (app.exit_requested()) return false;
    if (auto e = primary_window(world)) backend.apply_window(*world.get<Window>(*e));
    if (!backend.has_gl()) return true;
    if (const auto* hooks = world.try_resource<RenderHooks>()) {
        // Copied: a hook may add hooks.
        const std::vector<WorldRenderHook> list = hooks->hooks;
        for (const WorldRenderHook& hook : list)
            hook(world);
    }
    // Read after the hooks have drawn and before present, since a buffer swap may leave the back
    // buffer undefined.
    if (capture) {
        const std::optional<Entity> e = primary_window(world);
        const Window fallback;
        const Window& w = e ? *world.get<Window>(*e) : fallback;
        *capture = read_framebuffer(w.resolution.physical_width, w.resolution.physical_height);
    }
    backend.present();
    return true;
}

AppExit run_sdl(App& app) {
    auto opened = WindowedApp::open(app);
    if (!opened.app) {
        // No frame has run when opening fails, so the error is returned directly as the exit.
        log::error("window", opened.error);
        return AppExit::error(1);
    }
    while (!opened.app->exited())
        opened.app->step();
    return app.exit_requested().value_or(AppExit::success());
}

} // namespace engine
