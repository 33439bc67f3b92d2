// Whole game frames, headless, measured as a player's machine runs them: the real app from
// `build_app` on a 1920 x 1080 virtual window, the real `NetClient` on a loopback peer, every
// asset loaded, in the game state with the HUD. Every frame the peer sends a new `WorldState`
// (characters, mobs and NPCs each walking a small circle, 100 chat lines) that the frame reads,
// decodes, dispatches and shows; each frame checks that its snapshot was applied.
//
//   game_frame/C/M/N       a frame with a new snapshot of C characters, M mobs and N NPCs
//   game_frame_quiet/...   a frame in which no new snapshot arrives
//   enter_game/C/M/N       the frame that enters the game (world build, HUD, first spawns)
//
// Counters: per-frame median and minimum (ms), and for the quiet frame the UI layout passes and
// glyphs rasterized per frame (both 0 when nothing in the UI changed). After the runs the
// program prints the per-system breakdown of each benchmark (microseconds per frame, min,
// median and max over the runs), timed through the app's system observer.
// Target: the 1,000-entity frame at most 1.0 ms, entering the game at most 50 ms.
//
// Options: --workers=N replaces the framework's worker pool with one of N workers (0: every
// loop on the main thread). For instruction counts of the timed frames alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timed_step*'
//     build/bench/game_bench --workers=0 --benchmark_filter='game_frame/500'
// (one command line).

#include "dispatch/dispatch_net.hpp"
#include "effects/mod.hpp"
#include "engine/anim/animation_plugin.hpp"
#include "engine/app/state.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/transform_system.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "main/frame_limiter.hpp"
#include "main/startup.hpp"
#include "net/net_client.hpp"
#include "net/net_poll_system.hpp"
#include "net/socket.hpp"
#include "proto/frame.hpp"
#include "state/app_state.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/mod.hpp"
#include "ui/hud/pause.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/setup.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/windows.hpp"
#include "ui/screens/notice.hpp"
#include "ui/widgets/button_hover.hpp"
#include "ui/widgets/despawn_menu.hpp"
#include "ui/widgets/text_field.hpp"
#include "world/anim.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"
#include "world/entity_cap.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"
#include "world/terrain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using namespace std::chrono_literals;
using client::state::AppState;
using Clock = std::chrono::steady_clock;

// --- the crowd ---

struct Crowd {
    int characters = 0;
    int mobs = 0;
    int npcs = 0;
    int chat_lines = 100;
};

constexpr double frame_step = 1.0 / 240.0; // the default frame limit
constexpr int grid = 32;                   // cells of 3 x 3 units around (160, 160)

// Centre of the circle that entity j (characters, then mobs, then NPCs) walks; entity 0, the
// own character, stands in the middle of the crowd.
glm::vec2 centre_of(int j) {
    const int cell = (j * 97 + (grid / 2) * grid + grid / 2) % (grid * grid);
    return {112.0f + 3.0f * static_cast<float>(cell % grid),
            112.0f + 3.0f * static_cast<float>(cell / grid)};
}

// Where entity j stands in frame `frame`, and its facing.
std::pair<shared::proto::Vec2, float> pose_of(int j, std::uint64_t frame) {
    const float t = static_cast<float>(static_cast<double>(frame) * frame_step);
    const float a = 0.37f * static_cast<float>(j) + 1.5f * t;
    const glm::vec2 c = centre_of(j);
    return {{c.x + 0.8f * std::cos(a), c.y + 0.8f * std::sin(a)}, a};
}

// World entities a snapshot of the crowd makes: the entity cap keeps the nearest.
std::size_t shown(const Crowd& c) {
    return std::min<std::size_t>(static_cast<std::size_t>(c.characters + c.mobs + c.npcs),
                                 client::world::entity_cap::max_world_entities);
}

const char* const own_account = "player0";
const char* const own_character = "hero0";

shared::proto::WorldSnapshot crowd_snapshot(const Crowd& crowd, std::uint64_t frame) {
    using namespace shared::proto;
    WorldSnapshot w;
    int j = 0;
    for (int i = 0; i < crowd.characters; ++i, ++j) {
        const std::string account = "player" + std::to_string(i);
        const std::string name = "hero" + std::to_string(i);
        const auto [pos, facing] = pose_of(j, frame);
        CharacterSnapshot c{account + ":" + name,
                            account,
                            name,
                            "Warrior",
                            static_cast<std::uint32_t>(1 + i % 30),
                            i * 17,
                            pos,
                            {std::cos(facing), std::sin(facing)},
                            facing,
                            40 + i % 60,
                            100,
                            std::nullopt,
                            false};
        w.characters.insert_or_assign(c.key, c);
    }
    const MobKind kinds[] = {MobKind::Skeleton, MobKind::Goblin, MobKind::Orc, MobKind::Ghoul};
    const char* names[] = {"Skeleton", "Goblin", "Orc", "Ghoul"};
    for (int i = 0; i < crowd.mobs; ++i, ++j) {
        const auto id = static_cast<std::uint32_t>(i);
        const auto [pos, facing] = pose_of(j, frame);
        w.mobs.insert_or_assign(id, MobSnapshot{id, names[i % 4], kinds[i % 4], pos, facing,
                                                static_cast<std::int32_t>(5 + i % 20), 25});
    }
    const char* items[] = {
        "Bread",          "Sword_Wood_01",   "Helmet_Copper_01", "Chest_Copper_01",
        "Legs_Copper_01", "Boots_Copper_01", "Gloves_Copper_01", "Bracers_Copper_01"};
    for (int i = 0; i < crowd.npcs; ++i, ++j) {
        const auto [pos, facing] = pose_of(j, frame);
        NpcSnapshot n{
            "vendor_" + std::to_string(i), "Vendor " + std::to_string(i), 10, pos, facing, {}};
        for (int k = 0; k < 8; ++k)
            n.stock.push_back({items[k], "GoldCoin", 2 + k * 5});
        const std::string id = n.id;
        w.npcs.insert_or_assign(id, std::move(n));
    }
    for (int i = 0; i < crowd.chat_lines; ++i) {
        w.chat_log.push_back(
            {"player" + std::to_string(i),
             "anyone selling copper boots near the south bridge? #" + std::to_string(i),
             1700000000 + i});
    }
    return w;
}

// --- per-system breakdown ---

std::string schedule_name(engine::ScheduleId id) {
    switch (id.kind) {
    case engine::ScheduleKind::Startup:
        return "Startup";
    case engine::ScheduleKind::Update:
        return "Update";
    case engine::ScheduleKind::Last:
        return "Last";
    case engine::ScheduleKind::OnEnter:
        return "OnEnter";
    case engine::ScheduleKind::OnExit:
        return "OnExit";
    }
    return "?";
}

// The function's own name, without its namespaces.
std::string bare(const char* qualified) {
    const std::string s(qualified);
    const auto at = s.rfind("::");
    return at == std::string::npos ? s : s.substr(at + 2);
}

#define NAMED(fn)                                                                                  \
    { reinterpret_cast<void*>(&fn), bare(#fn) }

// Names of the systems a game frame runs (the app knows them only by address).
const std::unordered_map<void*, std::string>& system_names() {
    namespace w = client::world;
    namespace h = client::ui::hud;
    static const std::unordered_map<void*, std::string> names = {
        NAMED(engine::ui::ui_window_sync_system),
        NAMED(engine::ui::ui_interaction_system),
        NAMED(engine::ui::ui_layout_system),
        NAMED(engine::propagate_transforms_system),
        NAMED(engine::animate_players),
        NAMED(engine::spawn_scene_roots),
        NAMED(engine::apply_loaded_assets),
        NAMED(client::net::net_poll_system),
        NAMED(client::dispatch::dispatch_net),
        NAMED(client::frame_limiter),
        NAMED(client::ui::widgets::text_field_system),
        NAMED(client::ui::widgets::button_hover_system),
        NAMED(client::ui::widgets::despawn_menu),
        NAMED(client::ui::screens::update_notice),
        NAMED(w::setup_game),
        NAMED(w::teardown_game),
        NAMED(w::entities::sync_entities),
        NAMED(w::entities::lerp_to_target),
        NAMED(w::anim::animate_walks),
        NAMED(w::anim::trigger_attack_anims),
        NAMED(w::camera::camera_follow),
        NAMED(w::camera::camera_zoom),
        NAMED(w::terrain::animate_water),
        NAMED(w::terrain::animate_water_waves),
        NAMED(w::terrain::merge_props),
        NAMED(w::input::movement_input),
        NAMED(w::input::pick_system),
        NAMED(client::effects::spawn_fx),
        NAMED(client::effects::update_fx),
        NAMED(h::ui_hover_system),
        NAMED(h::setup::setup_hud),
        NAMED(h::setup::teardown_hud),
        NAMED(h::setup::apply_icon_paths),
        NAMED(h::setup::hud_input_system),
        NAMED(h::chat::chat_input_system),
        NAMED(h::chat::update_chat_log),
        NAMED(h::plates::update_player_plate),
        NAMED(h::plates::update_target_plate),
        NAMED(h::plates::update_world_labels),
        NAMED(h::plates::fps_overlay),
        NAMED(h::windows::ensure_windows),
        NAMED(h::windows::window_drag_system),
        NAMED(h::windows::window_close_system),
        NAMED(h::slots::slot_click_system),
        NAMED(h::slots::mouse_click_system),
        NAMED(h::slots::tooltip_system),
        NAMED(h::slots::held_item_follow),
        NAMED(h::pause::ensure_pause_menu),
        NAMED(h::pause::pause_menu_system),
        NAMED(h::admin::ensure_admin_stage),
        NAMED(h::admin::admin_window_system),
        NAMED(h::admin::admin_button_system),
    };
    return names;
}

std::string system_name(const engine::SystemRun& run) {
    if (run.index == engine::SystemRun::commands)
        return "(commands of " + schedule_name(run.schedule) + ")";
    const auto& names = system_names();
    if (auto it = names.find(reinterpret_cast<void*>(run.fn)); it != names.end()) return it->second;
    if (run.labels && !run.labels->empty()) return run.labels->front();
    return schedule_name(run.schedule) + "#" + std::to_string(run.index);
}

// Time per system while recording; the total frame time is kept beside it.
struct Breakdown {
    bool recording = false;
    std::map<std::string, std::chrono::nanoseconds> per_system;
    std::chrono::nanoseconds frames{};
    std::int64_t frame_count = 0;

    void observe(const engine::SystemRun& run) {
        if (recording && run.ran) per_system[system_name(run)] += run.elapsed;
    }
    // Microseconds per frame of each system, plus what ran outside any system.
    std::map<std::string, double> per_frame() const {
        std::map<std::string, double> out;
        if (frame_count == 0) return out;
        std::chrono::nanoseconds inside{};
        for (const auto& [name, ns] : per_system) {
            out[name] = static_cast<double>(ns.count()) / 1e3 / static_cast<double>(frame_count);
            inside += ns;
        }
        out["(outside systems)"] =
            static_cast<double>((frames - inside).count()) / 1e3 / static_cast<double>(frame_count);
        out["= whole frame"] =
            static_cast<double>(frames.count()) / 1e3 / static_cast<double>(frame_count);
        return out;
    }
};

// Runs of each benchmark, for the summary printed at the end.
std::map<std::string, std::vector<std::map<std::string, double>>>& breakdowns() {
    static std::map<std::string, std::vector<std::map<std::string, double>>> all;
    return all;
}

void print_breakdowns() {
    for (const auto& [bench, runs] : breakdowns()) {
        std::map<std::string, std::vector<double>> by_system;
        for (const auto& run : runs)
            for (const auto& [name, us] : run)
                by_system[name].push_back(us);
        std::vector<std::pair<double, std::string>> rows;
        for (auto& [name, values] : by_system) {
            values.resize(runs.size(), 0.0);
            std::sort(values.begin(), values.end());
            rows.emplace_back(values[values.size() / 2], name);
        }
        std::sort(rows.begin(), rows.end(), std::greater<>());
        std::printf(
            "\nPer-system breakdown of %s over %zu run(s), us per frame: min / median / max\n",
            bench.c_str(), runs.size());
        for (const auto& [median, name] : rows) {
            const auto& v = by_system[name];
            if (v.back() < 1.0) continue;
            std::printf("  %-44s %10.1f %10.1f %10.1f\n", name.c_str(), v.front(), median,
                        v.back());
        }
    }
}

// --- the rig: the app, its loopback peer and the crowd ---

// Worker count from --workers=N, when given.
std::optional<std::size_t> workers_option;

// One timed frame; a function of its own so that profilers can single it out.
[[gnu::noinline]] void timed_step(engine::HeadlessApp& headless) {
    headless.step();
}

struct Rig {
    engine::App app;
    std::unique_ptr<engine::HeadlessApp> headless;
    client::net::TcpListener listener;
    client::net::TcpStream peer;
    Crowd crowd;
    std::uint64_t frame = 0;
    std::string error;
    Breakdown breakdown;

    engine::World& world() { return app.world(); }

    explicit Rig(Crowd c) : crowd(c) {
        client::state::Options options;
        // A limit so high that the limiter's target rounds to no sleep at all.
        options.frame_limit = std::numeric_limits<std::uint32_t>::max();
        client::build_app(
            app, {.options_file = {}, .asset_root = BRIMLOW_ASSET_DIR, .headless = true}, options);
        // A fixed step keeps animation and gliding the same from run to run.
        app.set_time_step(frame_step);
        if (workers_option) world().insert_resource(engine::TaskPool(*workers_option));
        app.set_system_observer([this](const engine::SystemRun& run) { breakdown.observe(run); });
        headless = std::make_unique<engine::HeadlessApp>(app, 1920, 1080);
        headless->step();
        if (!connect()) return;
        auto& session = world().resource_mut<client::state::Session>();
        session.account = own_account;
        session.character = own_character;
        if (!wait_for([&] { return world().resource<engine::AssetServer>().pending() == 0; },
                      "assets did not load"))
            return;
        if (!send_snapshot() ||
            !wait_for([&] { return world().resource<client::state::WorldState>().loaded; },
                      "no snapshot arrived"))
            return;
    }

    bool connect() {
        auto l = client::net::listen_tcp("127.0.0.1", 0, 4);
        if (!l) {
            error = "cannot listen on loopback";
            return false;
        }
        listener = std::move(*l);
        world().resource_mut<client::net::NetClient>().connect(
            "127.0.0.1:" + std::to_string(client::net::local_port(listener)));
        auto s = client::net::accept_with_timeout(listener, 5s);
        if (!s) {
            error = "the client did not connect";
            return false;
        }
        peer = std::move(*s);
        return wait_for([&] { return world().resource<client::net::NetClient>().connected; },
                        "no connection");
    }

    // Steps frames until `done` holds (20 s at most).
    template <class F>
    bool wait_for(F&& done, const char* what) {
        const auto until = Clock::now() + 20s;
        while (!done()) {
            if (Clock::now() > until) {
                error = what;
                return false;
            }
            headless->step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The peer writes the snapshot of the next frame.
    bool send_snapshot() {
        ++frame;
        const auto bytes = shared::proto::encode_frame(shared::proto::ServerMessage{
            shared::proto::ServerMessage::WorldState{crowd_snapshot(crowd, frame)}});
        const auto wrote = client::net::write_all(peer, bytes);
        if (wrote.status != client::net::IoStatus::Ok || wrote.written != bytes.size()) {
            error = "the peer could not write";
            return false;
        }
        return true;
    }

    // True when the client holds the snapshot of the current frame.
    bool applied() {
        const auto& snap = world().resource<client::state::WorldState>().snapshot;
        const auto it = snap.characters.find(std::string(own_account) + ":" + own_character);
        if (it == snap.characters.end()) return false;
        const auto want = pose_of(0, frame).first;
        return it->second.position.x == want.x && it->second.position.y == want.y;
    }

    void set_state(AppState s) {
        world().resource_mut<engine::NextState<AppState>>().set(s);
        headless->step();
    }

    // Enters the game and runs frames with snapshots until the crowd stands animated and the
    // props are merged.
    bool enter_and_settle() {
        set_state(AppState::Game);
        // Every entry the entity cap keeps has its entity, every animated one is bound.
        const std::size_t want = shown(crowd);
        auto settled = [&] {
            std::size_t props = 0, entities = 0, animated = 0, bound = 0;
            for (auto [e] :
                 world().query<engine::Entity>(engine::With<client::world::terrain::MergedProps>{}))
                (void)e, ++props;
            for (auto [e] :
                 world().query<engine::Entity>(engine::With<client::world::entities::EntityId>{}))
                (void)e, ++entities;
            for (auto [ctl] : world().query<const client::world::anim::AnimCtl>(
                     engine::With<client::world::entities::EntityId>{})) {
                ++animated;
                if (ctl.state != 0) ++bound;
            }
            return props > 0 && entities == want && animated > 0 && bound == animated;
        };
        for (int i = 0; i < 2000 && !settled(); ++i) {
            if (!send_snapshot()) return false;
            headless->step();
        }
        if (!settled()) {
            error = "the crowd did not settle";
            return false;
        }
        for (int i = 0; i < 120; ++i) {
            if (!send_snapshot()) return false;
            headless->step();
        }
        return true;
    }
};

void add_frame_counters(benchmark::State& bench, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    bench.counters["median_ms"] = ms[ms.size() / 2];
    bench.counters["min_ms"] = ms.front();
    bench.counters["max_ms"] = ms.back();
}

std::string crowd_label(const Crowd& c) {
    const std::size_t total = static_cast<std::size_t>(c.characters + c.mobs + c.npcs);
    const std::size_t n = shown(c);
    return std::to_string(total) + " entities" +
           (n < total ? " (" + std::to_string(n) + " shown)" : std::string());
}

Crowd crowd_of(const benchmark::State& bench) {
    return {static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)),
            static_cast<int>(bench.range(2))};
}

// Labels the run with its crowd and keeps its per-system breakdown for the summary.
void report(benchmark::State& bench, Rig& rig, const std::string& name) {
    bench.SetLabel(crowd_label(rig.crowd));
    breakdowns()[name + " (" + crowd_label(rig.crowd) + ")"].push_back(rig.breakdown.per_frame());
}

// The benchmark's crowd in the game, settled; none (and the benchmark skipped) on failure.
std::unique_ptr<Rig> settled_rig(benchmark::State& bench) {
    auto rig = std::make_unique<Rig>(crowd_of(bench));
    if (rig->error.empty() && rig->enter_and_settle()) return rig;
    bench.SkipWithError(rig->error.c_str());
    return nullptr;
}

// One frame with a new snapshot.
void game_frame(benchmark::State& bench) {
    auto in_game = settled_rig(bench);
    if (!in_game) return;
    Rig& rig = *in_game;
    std::vector<double> ms;
    std::int64_t missed = 0;
    const auto& ui = rig.world().resource<engine::ui::UiState>();
    const std::uint64_t layouts_before = ui.layout_passes, full_before = ui.full_passes;
    rig.breakdown.recording = true;
    for (auto _ : bench) {
        bench.PauseTiming();
        const bool sent = rig.send_snapshot();
        bench.ResumeTiming();
        if (!sent) break;
        const auto start = Clock::now();
        timed_step(*rig.headless);
        const auto took = Clock::now() - start;
        bench.PauseTiming();
        rig.breakdown.frames += took;
        ++rig.breakdown.frame_count;
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        if (!rig.applied()) ++missed;
        bench.ResumeTiming();
    }
    rig.breakdown.recording = false;
    if (!rig.error.empty()) {
        bench.SkipWithError(rig.error.c_str());
        return;
    }
    if (missed > 0) {
        bench.SkipWithError(
            (std::to_string(missed) + " frame(s) did not apply their snapshot").c_str());
        return;
    }
    add_frame_counters(bench, ms);
    const auto frames = static_cast<double>(bench.iterations());
    bench.counters["layouts_per_frame"] =
        static_cast<double>(ui.layout_passes - layouts_before) / frames;
    bench.counters["full_layouts_per_frame"] =
        static_cast<double>(ui.full_passes - full_before) / frames;
    report(bench, rig, "game_frame");
}
BENCHMARK(game_frame)
    ->Args({500, 500, 20})
    ->Args({100, 96, 4})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// One frame without a new snapshot, after the crowd has caught up with the last one. Counts
// the UI layout passes and the glyphs rasterized per frame.
void game_frame_quiet(benchmark::State& bench) {
    auto in_game = settled_rig(bench);
    if (!in_game) return;
    Rig& rig = *in_game;
    // Let every entity glide onto its last server position.
    rig.headless->step(240);
    const auto& ui = rig.world().resource<engine::ui::UiState>();
    engine::ui::FontSystem* fonts = rig.world().resource_mut<engine::ui::UiFonts>().fonts.get();
    const std::uint64_t layouts_before = ui.layout_passes;
    const std::uint64_t glyphs_before = fonts ? fonts->glyphs_rasterized() : 0;
    if (fonts) (void)fonts->atlas().take_dirty();
    bool atlas_dirty = false;
    std::vector<double> ms;
    rig.breakdown.recording = true;
    for (auto _ : bench) {
        const auto start = Clock::now();
        timed_step(*rig.headless);
        const auto took = Clock::now() - start;
        bench.PauseTiming();
        rig.breakdown.frames += took;
        ++rig.breakdown.frame_count;
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        if (fonts && fonts->atlas().dirty()) atlas_dirty = true;
        bench.ResumeTiming();
    }
    rig.breakdown.recording = false;
    if (!rig.applied()) {
        bench.SkipWithError("the last snapshot is not held");
        return;
    }
    add_frame_counters(bench, ms);
    const auto frames = static_cast<double>(bench.iterations());
    bench.counters["layouts_per_frame"] =
        static_cast<double>(ui.layout_passes - layouts_before) / frames;
    bench.counters["glyphs_per_frame"] =
        static_cast<double>((fonts ? fonts->glyphs_rasterized() : 0) - glyphs_before) / frames;
    bench.counters["atlas_upload"] = atlas_dirty ? 1.0 : 0.0;
    report(bench, rig, "game_frame_quiet");
}
BENCHMARK(game_frame_quiet)
    ->Args({500, 500, 20})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The frame that enters the game with every asset loaded and the crowd's snapshot held: the
// world build, the HUD, the first spawns and the props. Leaving again is not timed.
void enter_game(benchmark::State& bench) {
    auto in_game = settled_rig(bench);
    if (!in_game) return;
    Rig& rig = *in_game;
    std::vector<double> ms;
    std::vector<engine::Handle<engine::Mesh>> kept; // the meshes from before the first visit
    for (auto _ : bench) {
        bench.PauseTiming();
        rig.set_state(AppState::Characters);
        // Drop the meshes of the last visit so that the store does not grow without bound.
        auto& meshes = rig.world().resource_mut<engine::Assets<engine::Mesh>>();
        std::vector<engine::Handle<engine::Mesh>> game_meshes;
        if (kept.empty()) meshes.for_each([&](auto h, const auto&) { kept.push_back(h); });
        meshes.for_each([&](auto h, const auto&) {
            if (std::find(kept.begin(), kept.end(), h) == kept.end()) game_meshes.push_back(h);
        });
        for (auto h : game_meshes)
            meshes.remove(h);
        rig.world().resource_mut<engine::NextState<AppState>>().set(AppState::Game);
        rig.breakdown.recording = true;
        bench.ResumeTiming();
        const auto start = Clock::now();
        timed_step(*rig.headless);
        const auto took = Clock::now() - start;
        bench.PauseTiming();
        rig.breakdown.recording = false;
        rig.breakdown.frames += took;
        ++rig.breakdown.frame_count;
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        bench.ResumeTiming();
    }
    if (rig.world().resource<engine::State<AppState>>().current != AppState::Game) {
        bench.SkipWithError("the game was not entered");
        return;
    }
    add_frame_counters(bench, ms);
    report(bench, rig, "enter_game");
}
BENCHMARK(enter_game)
    ->Args({500, 500, 20})
    ->Args({1, 0, 0})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with("--workers=")) {
            workers_option = std::stoul(std::string(arg.substr(10)));
            continue;
        }
        args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    print_breakdowns();
    benchmark::Shutdown();
    return 0;
}
