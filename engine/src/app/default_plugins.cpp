#include "engine/default_plugins.hpp"

#include "engine/anim/animation_plugin.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/log/log_plugin.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/utf8_path.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace engine {

void DefaultPlugins::build(App& app) const {
    // First, so that the other plugins' lines already pass through the filter.
    app.add_plugin(LogPlugin{});
    const std::filesystem::path root = asset_root.empty() ? default_asset_root() : asset_root;
    app.add_plugin(WindowPlugin{primary_window});
    app.add_plugin(InputPlugin{});
    app.add_plugin(AssetPlugin{root});
    // The 3D pass must be hooked before the UI pass so the UI draws on top.
    app.add_plugin(RenderPlugin{});
    app.add_plugin(ui::UiPlugin{path_to_utf8(root)});
    app.add_plugin(ScenePlugin{});
    app.add_plugin(AnimationPlugin{});
    if (headless) app.set_runner(run_headless);
}

AppExit run_headless(App& app) {
    const auto window = primary_window(app.world());
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    if (window) {
        const Window& w = *app.world().get<Window>(*window);
        width = w.resolution.physical_width;
        height = w.resolution.physical_height;
    }
    HeadlessApp headless(app, width, height);
    while (!headless.exited())
        headless.step();
    return app.exit_requested().value_or(AppExit::success());
}

} // namespace engine
