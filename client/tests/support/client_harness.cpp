#include "support/client_harness.hpp"

#include "dispatch/dispatch.hpp"
#include "effects/fx_event.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "state/current_target.hpp"
#include "state/options_path.hpp"
#include "state/player_data.hpp"
#include "state/world_state.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/screens/join.hpp"
#include "ui/screens/screens_plugin.hpp"
#include "ui/widgets/components.hpp"

#include <atomic>
#include <random>
#include <thread>

namespace client::testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("brimlow-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void net_poll_system(engine::World& world) {
    net::net_poll(world.resource_mut<net::NetClient>());
}

void dispatch_net(engine::World& world) {
    const auto current = world.resource<engine::State<state::AppState>>().current;
    std::vector<effects::FxEvent> fx;
    const dispatch::DispatchTargets targets{
        &world.resource_mut<state::Session>(), &world.resource_mut<state::WorldState>(),
        &world.resource_mut<state::PlayerData>(), &world.resource_mut<ui::hud::ChatLog>(), &fx};
    const dispatch::DispatchOutcome out =
        dispatch::dispatch_messages(world.resource_mut<net::NetClient>(), current, targets);
    if (out.next_state)
        world.resource_mut<engine::NextState<state::AppState>>().set(*out.next_state);
    if (out.clear_text_focus) world.resource_mut<ui::widgets::TextFocus>() = {};
    for (auto& e : fx)
        world.write_message(std::move(e));
}

void build_pre_game_app(engine::App& app, const state::Options& options,
                        const std::filesystem::path& options_file) {
    engine::Window window;
    window.title = "BrimlowGame (build 33)";
    window.resolution.physical_width = 1920;
    window.resolution.physical_height = 1080;
    app.add_plugins(engine::WindowPlugin{window}, engine::InputPlugin{},
                    engine::ui::UiPlugin{BRIMLOW_TEST_ASSET_DIR});
    app.init_state(state::AppState::Intro);
    app.init_resource<net::NetClient>();
    app.init_resource<state::Session>();
    app.init_resource<state::SettingsReturn>();
    app.init_resource<state::WorldState>();
    app.init_resource<state::PlayerData>();
    app.init_resource<state::CurrentTarget>();
    app.init_resource<ui::widgets::TextFocus>();
    app.insert_resource(state::Options(options));
    app.insert_resource(state::OptionsPath{options_file});
    app.init_resource<ui::hud::ChatLog>();
    app.add_message<effects::FxEvent>();
    app.add_plugin(ui::screens::ScreensPlugin{});
    app.add_systems(engine::Update, net_poll_system).label(ui::screens::join::net_poll_label);
    app.add_systems(engine::Update, dispatch_net)
        .label(ui::screens::join::dispatch_label)
        .after(net_poll_system);
}

ClientHarness::ClientHarness(const std::filesystem::path& options_dir)
    : options_file_(options_dir / state::options_file_name) {
    build_pre_game_app(app_, state::Options::load(options_file_), options_file_);
    app_.set_time_step(1.0 / 60.0);
    headless_ = std::make_unique<engine::HeadlessApp>(app_, 1920, 1080);
    step(); // enter the title screen
    step(); // lay it out
}

void ClientHarness::step(int frames) {
    headless_->step(frames);
}

bool ClientHarness::wait_until(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

state::AppState ClientHarness::state() const {
    return app_.world().resource<engine::State<state::AppState>>().current;
}

std::optional<engine::Entity> ClientHarness::find_text(std::string_view text) {
    for (auto [e, t] : world().query<engine::Entity, const engine::ui::Text>()) {
        if (t.text == text) return e;
    }
    return std::nullopt;
}

std::vector<std::string> ClientHarness::texts() {
    std::vector<std::string> out;
    for (auto [t] : world().query<const engine::ui::Text>())
        out.push_back(t.text);
    return out;
}

std::optional<engine::Entity> ClientHarness::clickable(std::string_view text) {
    std::vector<engine::Entity> matches;
    for (auto [e, t] : world().query<engine::Entity, const engine::ui::Text>()) {
        if (t.text == text) matches.push_back(e);
    }
    for (engine::Entity m : matches) {
        std::optional<engine::Entity> e = m;
        while (e && !world().has<engine::ui::Interaction>(*e))
            e = world().parent(*e);
        if (e) return e;
    }
    return std::nullopt;
}

bool ClientHarness::click_text(std::string_view text) {
    const auto node = clickable(text);
    return node && click_node(*node);
}

bool ClientHarness::click_node(engine::Entity node) {
    const auto* computed = world().get<engine::ui::ComputedNode>(node);
    if (!computed || computed->rect.w <= 0) {
        step(); // not laid out yet
        computed = world().get<engine::ui::ComputedNode>(node);
        if (!computed) return false;
    }
    const auto& r = computed->rect;
    headless_->input().move_cursor({r.x + r.w / 2, r.y + r.h / 2});
    headless_->input().press_mouse(engine::MouseButton::Left);
    step();
    headless_->input().release_mouse(engine::MouseButton::Left);
    step();
    return true;
}

void ClientHarness::click_empty() {
    headless_->input().move_cursor({5, 5});
    headless_->input().click(engine::MouseButton::Left);
    step();
}

void ClientHarness::type(std::string_view text) {
    headless_->input().type_text(text);
    step();
}

void ClientHarness::tap(engine::KeyCode key) {
    headless_->input().tap_key(key);
    step();
}

const std::string& ClientHarness::notice() {
    return world().resource<state::Session>().notice;
}

engine::Color ClientHarness::background(engine::Entity e) {
    const auto* bg = world().get<engine::ui::BackgroundColor>(e);
    return bg ? bg->color : engine::Color::none();
}

} // namespace client::testing
