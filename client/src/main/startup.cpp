/*
 * Turns the saved options and the located asset folder into a running app. The options are loaded
 * first, because the primary window is built from them; they then move into the app as a resource
 * that systems such as the frame limiter read. Plugins, state and resources are registered before
 * the network systems, and nothing runs until `main` calls `run` on the finished app.
 */
#include "main/startup.hpp"

#include "dispatch/dispatch_net.hpp"
#include "effects/mod.hpp"
#include "engine/default_plugins.hpp"
#include "main/asset_root.hpp"
#include "main/frame_limiter.hpp"
#include "main/window_settings.hpp"
#include "net/net_client.hpp"
#include "net/net_poll_system.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/options_path.hpp"
#include "state/player_data.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/mod.hpp"
#include "ui/screens/join.hpp"
#include "ui/screens/screens_plugin.hpp"
#include "ui/widgets/components.hpp"
#include "world/mod.hpp"

namespace client {

StartupConfig default_config() {
    StartupConfig config;
    config.options_file = state::options_file_name;
    config.asset_root = find_asset_root(executable_dir());
    return config;
}

void build_app(engine::App& app, const StartupConfig& config, state::Options options) {
    // Reads `options` for the window, so this has to stay ahead of the `std::move(options)` below,
    // which leaves the parameter emptied.
    app.add_plugin(engine::DefaultPlugins{.primary_window = primary_window(options),
                                          .asset_root = config.asset_root,
                                          .headless = config.headless});
    app.init_state(state::AppState::Intro);
    app.init_resource<net::NetClient>();
    app.init_resource<state::Session>();
    app.init_resource<state::SettingsReturn>();
    app.init_resource<state::WorldState>();
    app.init_resource<state::PlayerData>();
    app.init_resource<state::CurrentTarget>();
    app.init_resource<ui::widgets::TextFocus>();
    app.insert_resource(std::move(options));
    app.insert_resource(state::OptionsPath{config.options_file});
    app.add_plugins(ui::screens::ScreensPlugin{}, world::WorldPlugin{}, ui::hud::HudPlugin{},
                    effects::EffectsPlugin{});
    // Labelled so the join screen can order itself between the two.
    app.add_systems(engine::Update, net::net_poll_system).label(ui::screens::join::net_poll_label);
    // Ordered after the poll so that messages decoded in this frame can be dispatched in the same
    // frame rather than one later.
    app.add_systems(engine::Update, dispatch::dispatch_net)
        .label(ui::screens::join::dispatch_label)
        .after(net::net_poll_system);
    app.add_systems(engine::Last, frame_limiter).label("frame_limiter");
}

void build_app(engine::App& app, const StartupConfig& config) {
    build_app(app, config, state::Options::load(config.options_file));
}

void main() {
    // The same file name that `default_config` puts into `options_file`, so the options loaded
    // here and the path stored in `OptionsPath` agree.
    state::Options options = state::Options::load(state::options_file_name);
    const StartupConfig config = default_config();
    engine::App app;
    build_app(app, config, std::move(options));
    app.run();
}

} // namespace client
