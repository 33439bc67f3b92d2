// Client speed: one whole pre-game frame, headless (every system of the screen's state, the
// network systems, the UI layout and the frame limiter), for each pre-game screen. The target
// is at most 50 microseconds per frame.

#include "engine/app/state.hpp"
#include "engine/platform/headless_app.hpp"
#include "main/startup.hpp"
#include "state/app_state.hpp"

#include <benchmark/benchmark.h>

#include <limits>

namespace {

using client::state::AppState;

void pre_game_frame(benchmark::State& bench) {
    const auto screen = static_cast<AppState>(bench.range(0));
    engine::App app;
    client::state::Options options;
    // A limit so high that the limiter's target rounds to no sleep at all.
    options.frame_limit = std::numeric_limits<std::uint32_t>::max();
    client::build_app(app, {.options_file = {}, .asset_root = BRIMLOW_ASSET_DIR, .headless = true},
                      options);
    engine::HeadlessApp headless(app, 1920, 1080);
    headless.step();
    app.world().resource_mut<engine::NextState<AppState>>().set(screen);
    // Let the screen build, its fonts load and its layout settle.
    headless.step(30);
    for (auto _ : bench)
        headless.step();
    bench.SetLabel(std::string(client::state::name_of(screen)));
}
BENCHMARK(pre_game_frame)
    ->DenseRange(static_cast<int>(AppState::Intro), static_cast<int>(AppState::Settings))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
