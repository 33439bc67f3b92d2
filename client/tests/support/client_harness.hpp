#pragma once
// Test harness: the client app on the engine's headless backend, driven like a player would.
//
// Builds the pre-game application (core resources, AppState, ScreensPlugin and the network
// systems chained) with the options file in a folder the test chooses, then types, clicks UI
// nodes found by their text, presses keys and advances frames. Network tests talk to the
// development server over real loopback TCP; wait_until() steps frames while they do.

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/ui/components.hpp"
#include "net/net_client.hpp"
#include "state/app_state.hpp"
#include "state/options.hpp"
#include "state/session.hpp"
#include "support/temp_dir.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client::testing {

// The first node with a pointer state holding a text `text` (the text or an ancestor).
std::optional<engine::Entity> find_clickable(engine::World& world, std::string_view text);

class ClientHarness {
public:
    // Starts with the options read from `options_dir`/options.json (defaults when missing).
    explicit ClientHarness(const std::filesystem::path& options_dir);

    engine::App& app() { return app_; }
    engine::World& world() { return app_.world(); }
    engine::HeadlessApp& headless() { return *headless_; }
    const std::filesystem::path& options_file() const { return options_file_; }

    // Runs `frames` frames.
    void step(int frames = 1);
    // Steps frames (sleeping a little between them) until `done` holds or `timeout` passes.
    bool wait_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The current screen state.
    state::AppState state() const;

    // The first UI text node whose string is exactly `text`.
    std::optional<engine::Entity> find_text(std::string_view text);
    // Every UI text string currently in the world, for failure messages.
    std::vector<std::string> texts();
    // The first node with a pointer state holding a text `text` (the text or an ancestor).
    std::optional<engine::Entity> clickable(std::string_view text);
    // Moves the pointer to the centre of the node holding `text`, clicks, and runs the frames
    // of the press and the release. False when no such node is on screen.
    bool click_text(std::string_view text);
    // Clicks the centre of `node` (press frame, release frame).
    bool click_node(engine::Entity node);
    // Clicks a point where nothing is.
    void click_empty();
    // Types `text` and runs one frame.
    void type(std::string_view text);
    // Presses and releases `key` and runs one frame.
    void tap(engine::KeyCode key);

    // The Session's notice.
    const std::string& notice();
    // The value of the first field carrying marker M.
    template <class M>
    std::string field();
    // The colour of `e`'s background.
    engine::Color background(engine::Entity e);

private:
    std::filesystem::path options_file_;
    engine::App app_;
    std::unique_ptr<engine::HeadlessApp> headless_;
};

} // namespace client::testing

#include "ui/widgets/components.hpp"

template <class M>
std::string client::testing::ClientHarness::field() {
    for (auto [f] : world().query<const ui::widgets::TextField>(engine::With<M>{}))
        return f.value;
    return {};
}
