/*
 * Drives the client app frame by frame without a window. Each input helper hands its event to the
 * headless backend and then runs a frame, so the app has reacted by the time the test reads the
 * result. Clicks by text go from the text node up to the node that takes the pointer, then to the
 * centre of its laid-out rectangle.
 */
#include "support/client_harness.hpp"

#include "main/startup.hpp"

#include "state/options_path.hpp"
#include "ui/widgets/components.hpp"

#include <thread>

namespace client::testing {

ClientHarness::ClientHarness(const std::filesystem::path& options_dir)
    : options_file_(options_dir / state::options_file_name) {
    build_app(
        app_,
        {.options_file = options_file_, .asset_root = BRIMLOW_TEST_ASSET_DIR, .headless = true});
    // With a fixed step, app time follows the number of frames and not the speed of the machine.
    app_.set_time_step(1.0 / 60.0);
    // Built on app_, so app_ must be set up first; as the later member, headless_ is also
    // destroyed first.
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
        // Checked after done(), so a condition that already holds passes even with a zero timeout
        // and without running a frame.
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

std::optional<engine::Entity> find_clickable(engine::World& world, std::string_view text) {
    std::vector<engine::Entity> matches;
    for (auto [e, t] : world.query<engine::Entity, const engine::ui::Text>()) {
        if (t.text == text) matches.push_back(e);
    }
    for (engine::Entity m : matches) {
        std::optional<engine::Entity> e = m;
        // Climbs to the nearest ancestor with an Interaction. A match without one, such as a
        // heading with the same words as a button, is passed over for the next match.
        while (e && !world.has<engine::ui::Interaction>(*e))
            e = world.parent(*e);
        if (e) return e;
    }
    return std::nullopt;
}

std::optional<engine::Entity> ClientHarness::clickable(std::string_view text) {
    return find_clickable(world(), text);
}

bool ClientHarness::click_text(std::string_view text) {
    const auto node = clickable(text);
    return node && click_node(*node);
}

bool ClientHarness::click_node(engine::Entity node) {
    const auto* computed = world().get<engine::ui::ComputedNode>(node);
    if (!computed || computed->rect.w <= 0) {
        step(); // not laid out yet
        // Fetched again because the frame may have added the component or moved its storage,
        // leaving the old pointer stale.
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
    // Close to the top left corner of the 1920 by 1080 view; it relies on no clickable node lying
    // there.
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
