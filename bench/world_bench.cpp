// The world's build on entering the game (terrain chunks with railings, the water surface and
// the deep plane) and one wave update of the 81,720 water vertices.
#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "world/terrain.hpp"

#include <benchmark/benchmark.h>

namespace client::world::terrain {
namespace {

void BM_BuildTerrain(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(build_terrain());
}
BENCHMARK(BM_BuildTerrain)->Unit(benchmark::kMillisecond);

void BM_BuildWaterAndDeepPlane(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_water_mesh());
        benchmark::DoNotOptimize(build_deep_plane());
    }
}
BENCHMARK(BM_BuildWaterAndDeepPlane)->Unit(benchmark::kMillisecond);

// Every frame is a wave frame: the fixed step equals the update period.
void BM_AnimateWaterWaves(benchmark::State& state) {
    engine::App app;
    app.init_resource<engine::Assets<engine::Mesh>>();
    const auto mesh =
        app.world().resource_mut<engine::Assets<engine::Mesh>>().add(build_water_mesh());
    app.world().spawn(WaterSurface{}, engine::Mesh3d{mesh});
    app.add_systems(engine::Update, animate_water_waves);
    app.set_time_step(0.05);
    for (auto _ : state)
        app.update();
    state.counters["vertices"] =
        double(app.world().resource<engine::Assets<engine::Mesh>>().get(mesh)->positions.size());
}
BENCHMARK(BM_AnimateWaterWaves)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace client::world::terrain

BENCHMARK_MAIN();
