// HUD speed: the floating labels of a crowded snapshot (every label placed and named every
// frame, no text changed) and the chat log panel rebuilt from a full log.

#include "engine/app/app.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/components.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/plates.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"

#include <benchmark/benchmark.h>

namespace {

using client::world::entities::EntityId;

// Fills the snapshot and spawns one entity per mob, then times whole app updates in which nothing
// is edited. What remains in each round is the label system's work for a steady scene.
void world_labels(benchmark::State& bench) {
    const auto mobs = static_cast<std::uint32_t>(bench.range(0));
    engine::App app;
    auto& w = app.world();
    w.insert_resource(client::state::Session{});
    client::state::WorldState ws;
    ws.loaded = true;
    w.spawn(engine::Window{}, engine::PrimaryWindow{});
    engine::Transform eye = engine::Transform::from_xyz(160, 20, 260);
    eye.look_at({160, 0, 244});
    // The global matrix is set by hand from `eye`, since no system that would derive it from a
    // Transform is added here.
    w.spawn(client::world::camera::GameCamera{}, engine::Camera{},
            engine::GlobalTransform{eye.matrix()});
    for (std::uint32_t i = 0; i < mobs; ++i) {
        shared::proto::MobSnapshot m;
        m.name = "Goblin";
        // The snapshot key and the entity's EntityId::Mob carry the same `i`; that shared id is
        // what ties an entity to its name.
        ws.snapshot.mobs[i] = m;
        w.spawn(EntityId{EntityId::Mob{i}},
                client::world::entities::RenderTarget{
                    {150.0f + float(i % 20), 0.0f, 240.0f + float(i / 20)}});
    }
    w.insert_resource(std::move(ws));
    w.init_resource<client::ui::hud::plates::WorldLabels>();
    app.add_systems(engine::Update, client::ui::hud::plates::update_world_labels);
    // Two untimed updates come first, so creating the labels stays out of the measurement.
    app.update();
    app.update();
    for (auto _ : bench)
        app.update();
    // Counting one item per mob per update makes the rates for 50 and 400 mobs comparable.
    bench.SetItemsProcessed(bench.iterations() * mobs);
}
BENCHMARK(world_labels)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

void chat_log_rebuild(benchmark::State& bench) {
    engine::App app;
    auto& w = app.world();
    auto& log = w.init_resource<client::ui::hud::ChatLog>();
    for (int i = 0; i < 100; ++i)
        log.entries.push_back({"player" + std::to_string(i), std::string(80, 'x'), i});
    w.spawn(client::ui::hud::chat::ChatLogText{}, engine::ui::Text{});
    app.add_systems(engine::Update, client::ui::hud::chat::update_chat_log);
    for (auto _ : bench) {
        // The log's entries stay the same between rounds, so this mark is what presents it as
        // changed before each update.
        w.mark_resource_changed<client::ui::hud::ChatLog>();
        app.update();
    }
}
BENCHMARK(chat_log_rebuild)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
