// ECS and app framework speed: an idle frame, bulk iteration, and command churn.
#include "engine/app/app.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace engine;

enum class Mode { Menu, Game };

struct Pos {
    float x = 0, y = 0, z = 0;
};
struct Vel {
    float x = 1, y = 0, z = 0;
};
struct Health {
    int value = 100;
};
struct Tag {
    int id = 0;
};

void idle_system(World& w) {
    benchmark::DoNotOptimize(w.change_tick());
}

// Target: <= 2 us per frame with 60 systems whose run conditions are false.
void BM_FrameSixtyGatedSystems(benchmark::State& state) {
    App app;
    app.init_state(Mode::Menu);
    for (int i = 0; i < 60; ++i)
        app.add_systems(Update, idle_system).run_if(in_state(Mode::Game));
    app.update();
    for (auto _ : state)
        app.update();
}
BENCHMARK(BM_FrameSixtyGatedSystems);

// Target: <= 2 ns per entity over 1,000,000 entities with two components.
void BM_IterateTwoComponents(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.spawn(Pos{}, Vel{float(i), 1, 0});
    for (auto _ : state) {
        w.query<Pos, const Vel>().each([](Mut<Pos> p, const Vel& v) {
            Pos& q = p.write();
            q.x += v.x;
            q.y += v.y;
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IterateTwoComponents)->Arg(10000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Reference floor: the same work over plain arrays (with a change tick written per entity),
// no ECS at all. Shows how much of the figure above is memory traffic on this machine.
void BM_IterateBaselinePlainArrays(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<Pos> pos(n);
    std::vector<Vel> vel(n, Vel{1, 1, 0});
    std::vector<std::uint64_t> ticks(n);
    std::uint64_t now = 0;
    for (auto _ : state) {
        ++now;
        for (std::size_t i = 0; i < n; ++i) {
            pos[i].x += vel[i].x;
            pos[i].y += vel[i].y;
            ticks[i] = now;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_IterateBaselinePlainArrays)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Read-only pass over the same data (no change marks written).
void BM_IterateTwoComponentsRead(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.spawn(Pos{1, 0, 0}, Vel{float(i), 1, 0});
    for (auto _ : state) {
        float sum = 0;
        w.query<const Pos, const Vel>().each(
            [&](const Pos& p, const Vel& v) { sum += p.x * v.x + v.y; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IterateTwoComponentsRead)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Same loop through range-for, the form most systems use.
void BM_IterateTwoComponentsRangeFor(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.spawn(Pos{}, Vel{float(i), 1, 0});
    for (auto _ : state) {
        for (auto [p, v] : w.query<Pos, const Vel>()) {
            Pos& q = p.write();
            q.x += v.x;
            q.y += v.y;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IterateTwoComponentsRangeFor)
    ->Arg(10000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Target: <= 25 us to spawn and despawn 256 entities with 4 components, commands applied.
void BM_SpawnDespawn256(benchmark::State& state) {
    World w;
    std::vector<Entity> spawned(256);
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i)
            spawned[i] = w.commands().spawn(Pos{}, Vel{}, Health{}, Tag{i});
        w.apply_commands();
        for (Entity e : spawned)
            w.commands().despawn(e);
        w.apply_commands();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_SpawnDespawn256)->Unit(benchmark::kMicrosecond);

// The same churn without the command queue, to show what the queue itself costs.
void BM_SpawnDespawn256Direct(benchmark::State& state) {
    World w;
    std::vector<Entity> spawned(256);
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i)
            spawned[i] = w.spawn(Pos{}, Vel{}, Health{}, Tag{i});
        for (Entity e : spawned)
            w.despawn(e);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_SpawnDespawn256Direct)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
