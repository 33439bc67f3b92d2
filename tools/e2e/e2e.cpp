// brimlow-e2e: the end-to-end run. Starts the development server and the real game executable
// on the current X display (run it under its own Xvfb), then plays from the title screen to the
// game state with real X input events (xdotool): join by typed address, create an account,
// create a character, select it, enter the world. Each screen is captured (ImageMagick's
// `import`) into the artifacts folder and checked at chosen pixels.
//
// Where to click comes from a layout twin: the same app assembled headless at the same window
// size, put into the same state, whose laid-out UI gives each button's rectangle. Every wait is
// bounded; both child processes are stopped on every exit path.
//
//   brimlow-e2e [--launcher <program>] <brimlow> <brimlow-devserver> <artifacts folder>
//
// With --launcher the game is started through that program (the Windows build's brimlow.exe
// through scripts/wine-run.sh); the development server is always the one given, run directly.

#include "engine/app/state.hpp"
#include "engine/platform/headless_app.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/render/frame.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "main/startup.hpp"
#include "proto/records.hpp"
#include "state/app_state.hpp"
#include "state/session.hpp"
#include "ui/widgets/palette.hpp"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using client::state::AppState;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t screen_w = 1920;
constexpr std::uint32_t screen_h = 1080;

// Failure with a message: the run stops, children are stopped by their guards.
struct Failure {
    std::string what;
};

void fail(const std::string& what) {
    throw Failure{what};
}

void log(const std::string& line) {
    std::printf("e2e: %s\n", line.c_str());
    std::fflush(stdout);
}

// --- child processes -------------------------------------------------------------------------

// A started program, stopped (TERM, then KILL after a grace period) when the guard goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& cwd) {
        pid_ = fork();
        if (pid_ < 0) fail("fork failed");
        if (pid_ == 0) {
            std::error_code ec;
            fs::current_path(cwd, ec);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True while the program runs.
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Asks the program to end and reaps it; forces it after two seconds.
    void stop() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        const auto until = Clock::now() + 2s;
        while (Clock::now() < until && running())
            std::this_thread::sleep_for(20ms);
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Output of a shell command (bounded by `timeout` in the command itself), or none on failure.
std::optional<std::string> run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

// A loopback port that was free a moment ago.
std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        fail("no free loopback port");
    close(fd);
    return ntohs(addr.sin_port);
}

// True once something accepts connections on 127.0.0.1:`port`.
bool accepts(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// Polls `done` every 100 ms until it holds or `timeout` passes.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// --- the layout twin ---------------------------------------------------------------------------

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The game assembled headless at the real window's size, driven into the real game's state.
class Twin {
public:
    explicit Twin(const fs::path& dir) {
        client::state::Options options;
        options.frame_limit = std::numeric_limits<std::uint32_t>::max();
        client::build_app(app_,
                          {.options_file = dir / "twin-options.json",
                           .asset_root = BRIMLOW_ASSET_DIR,
                           .headless = true},
                          options);
        headless_ = std::make_unique<engine::HeadlessApp>(app_, screen_w, screen_h);
        headless_->step(3);
    }

    // Moves to `state` with `notice` and, when given, a new character list.
    void show(AppState state, const std::string& notice,
              std::optional<std::vector<shared::proto::CharacterSummary>> characters = {}) {
        auto& w = app_.world();
        w.resource_mut<engine::NextState<AppState>>().set(state);
        headless_->step(2);
        auto& session = w.resource_mut<client::state::Session>();
        session.notice = notice;
        if (characters) {
            session.characters = *characters;
            session.list_version += 1;
        }
        headless_->step(4);
        if (w.resource<engine::State<AppState>>().current != state) fail("twin did not move");
    }

    // The rectangle of the node that takes clicks for the text `text` (the text's nearest
    // ancestor with a pointer state).
    Rect clickable(const std::string& text) {
        auto& w = app_.world();
        for (auto [e, t] : w.query<engine::Entity, const engine::ui::Text>()) {
            if (t.text != text) continue;
            std::optional<engine::Entity> node = e;
            while (node && !w.has<engine::ui::Interaction>(*node))
                node = w.parent(*node);
            if (!node) continue;
            const auto* c = w.get<engine::ui::ComputedNode>(*node);
            if (c && c->rect.w > 0) return {c->rect.x, c->rect.y, c->rect.w, c->rect.h};
        }
        fail("twin shows no clickable \"" + text + "\"");
        return {};
    }

private:
    engine::App app_;
    std::unique_ptr<engine::HeadlessApp> headless_;
};

// --- the real window ----------------------------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// 8-bit sRGB of a colour.
Rgb rgb(engine::Color c) {
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

const Rgb screen_background = rgb(client::ui::widgets::screen_background);
const Rgb button_idle = rgb(client::ui::widgets::button_idle);
const Rgb field_background = rgb(client::ui::widgets::field_background);
const Rgb world_clear = rgb(engine::default_clear_color);

// A point that must show a colour.
struct Probe {
    std::string what;
    int x, y;
    Rgb colour;
};

class GameWindow {
public:
    GameWindow(std::string id, fs::path artifacts)
        : id_(std::move(id)), dir_(std::move(artifacts)) {}

    // Clicks the left button at window point (x, y), then parks the pointer in a corner so no
    // button stays hovered.
    void click(float x, float y) {
        xdo("mousemove --window " + id_ + " " + std::to_string(static_cast<int>(x)) + " " +
            std::to_string(static_cast<int>(y)) + " click 1");
        std::this_thread::sleep_for(150ms);
        park();
        std::this_thread::sleep_for(100ms);
    }
    void click(const Rect& r) { click(r.x + r.w / 2, r.y + r.h / 2); }
    // Moves the pointer to a corner where it hovers nothing.
    void park() { xdo("mousemove --window " + id_ + " 5 5"); }
    // Types text into the window under the pointer (X focus follows the pointer on Xvfb).
    void type(const std::string& text) {
        xdo("type --delay 30 '" + text + "'");
        std::this_thread::sleep_for(150ms);
    }
    void key(const std::string& name) {
        xdo("key " + name);
        std::this_thread::sleep_for(150ms);
    }

    // Waits until every probe holds, then saves the picture as `name`.png; fails with the first
    // probe that did not hold after `timeout`.
    void expect(const std::string& name, const std::vector<Probe>& probes,
                std::chrono::milliseconds timeout = 15s) {
        const fs::path file = dir_ / (name + ".png");
        std::string last_miss = "no picture taken";
        const bool ok = wait_for(
            [&] {
                auto shot = capture(file);
                if (!shot) return false;
                for (const Probe& p : probes) {
                    const auto px = shot->pixel(static_cast<std::uint32_t>(p.x),
                                                static_cast<std::uint32_t>(p.y));
                    if (std::abs(px.r - p.colour.r) > 6 || std::abs(px.g - p.colour.g) > 6 ||
                        std::abs(px.b - p.colour.b) > 6) {
                        last_miss = p.what + " at (" + std::to_string(p.x) + ", " +
                                    std::to_string(p.y) + ") shows " + std::to_string(px.r) + "," +
                                    std::to_string(px.g) + "," + std::to_string(px.b);
                        return false;
                    }
                }
                return true;
            },
            timeout);
        if (!ok) fail(name + ": " + last_miss);
        log(name + ": " + std::to_string(probes.size()) + " pixels as expected, saved " +
            file.string());
    }

    // Waits until none of `points` shows the renderer's clear colour: something is drawn there.
    void expect_drawn(const std::string& name, const std::vector<std::pair<int, int>>& points,
                      std::chrono::milliseconds timeout = 15s) {
        const fs::path file = dir_ / (name + ".png");
        std::string last_miss = "no picture taken";
        const bool ok = wait_for(
            [&] {
                auto shot = capture(file);
                if (!shot) return false;
                for (const auto& [x, y] : points) {
                    const auto px =
                        shot->pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    if (std::abs(px.r - world_clear.r) <= 6 &&
                        std::abs(px.g - world_clear.g) <= 6 &&
                        std::abs(px.b - world_clear.b) <= 6) {
                        last_miss = "(" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") still shows the clear colour";
                        return false;
                    }
                }
                return true;
            },
            timeout);
        if (!ok) fail(name + ": " + last_miss);
        log(name + ": " + std::to_string(points.size()) + " pixels drawn, saved " + file.string());
    }

private:
    void xdo(const std::string& args) {
        if (!run("timeout 10 xdotool " + args)) fail("xdotool " + args + " failed");
    }
    std::optional<engine::Screenshot> capture(const fs::path& file) {
        if (!run("timeout 10 import -window " + id_ + " '" + file.string() + "'"))
            return std::nullopt;
        auto shot = engine::read_png(file.string());
        if (!shot || shot->width < screen_w || shot->height < screen_h) return std::nullopt;
        return shot;
    }

    std::string id_;
    fs::path dir_;
};

// Probes of a pre-game screen: the screen's background in two corners and the left inside edge
// of each named button.
std::vector<Probe> screen_probes(Twin& twin, const std::vector<std::string>& buttons,
                                 const std::vector<std::string>& fields = {}) {
    std::vector<Probe> probes = {{"background", 3, 3, screen_background},
                                 {"background", static_cast<int>(screen_w) - 4,
                                  static_cast<int>(screen_h) - 4, screen_background}};
    for (const auto& b : buttons) {
        const Rect r = twin.clickable(b);
        probes.push_back({"button \"" + b + "\"", static_cast<int>(r.x + 8),
                          static_cast<int>(r.y + r.h / 2), button_idle});
    }
    for (const auto& f : fields) {
        const Rect r = twin.clickable(f);
        probes.push_back({"field \"" + f + "\"", static_cast<int>(r.x + 5),
                          static_cast<int>(r.y + r.h / 2), field_background});
    }
    return probes;
}

void play(const std::vector<std::string>& game, const fs::path& server, const fs::path& artifacts) {
    const fs::path work = artifacts / "run";
    fs::remove_all(work);
    fs::create_directories(work);

    const std::uint16_t port = free_port();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Child devserver({server.string(), std::to_string(port)}, work);
    if (!wait_for([&] { return accepts(port); }, 10s)) fail("the server does not listen");
    log("development server on " + address);

    Twin twin(work);
    Child brimlow(game, work);
    std::string id;
    const bool found = wait_for(
        [&] {
            if (!brimlow.running()) fail("the game exited at start-up");
            auto out = run("timeout 2 xdotool search --onlyvisible --name "
                           "'^BrimlowGame \\(build 33\\)$'");
            if (!out || out->empty()) return false;
            id = out->substr(0, out->find('\n'));
            return true;
        },
        30s);
    if (!found) fail("no window titled \"BrimlowGame (build 33)\"");
    log("window " + id);
    GameWindow window(id, artifacts);
    window.park();

    twin.show(AppState::Intro, "");
    window.expect("01-title", screen_probes(twin, {"Join Server", "Settings", "Quit Game"}));
    window.click(twin.clickable("Join Server"));

    twin.show(AppState::JoinServer, "");
    const std::string ip_field = "server ip (e.g. 127.0.0.1)";
    window.expect("02-join", screen_probes(twin, {"Local Server", "Connect", "Back"}, {ip_field}));
    window.click(twin.clickable(ip_field));
    window.type(address);
    window.key("Return");

    twin.show(AppState::Login, "Connected.");
    window.expect("03-login",
                  screen_probes(twin, {"Login", "Create Account", "Back"}, {"account name"}));
    window.click(twin.clickable("account name"));
    window.type("e2e");
    window.click(twin.clickable("Create Account"));

    twin.show(AppState::Characters, "", std::vector<shared::proto::CharacterSummary>{});
    window.expect("04-characters",
                  screen_probes(twin, {"Join Server", "Create New", "Delete Selected", "Back"}));
    window.click(twin.clickable("Create New"));

    twin.show(AppState::CreateCharacter, "");
    window.expect("05-create", screen_probes(twin, {"Create", "Back"}, {"character name"}));
    window.click(twin.clickable("character name"));
    window.type("hero");
    window.click(twin.clickable("Create"));

    const std::string row = "hero  [Warrior]  Lv 1";
    twin.show(AppState::Characters, "",
              std::vector<shared::proto::CharacterSummary>{{"hero", "Warrior", 1}});
    auto probes = screen_probes(twin, {"Join Server", "Create New", "Delete Selected", "Back"});
    const Rect row_rect = twin.clickable(row);
    probes.push_back({"character row", static_cast<int>(row_rect.x + 4),
                      static_cast<int>(row_rect.y + row_rect.h / 2), button_idle});
    window.expect("06-characters-list", probes);
    window.click(row_rect);
    window.click(twin.clickable("Join Server"));

    // The world is drawn over the whole window: the character in the middle, land and sea around.
    const int w = static_cast<int>(screen_w);
    const int h = static_cast<int>(screen_h);
    window.expect_drawn("07-game", {{w / 2, h / 2}, {3, 3}, {w - 4, h - 4}});
    if (!brimlow.running()) fail("the game stopped");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> game;
    if (args.size() == 5 && args[0] == "--launcher") {
        game.push_back(fs::absolute(args[1]).string());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: brimlow-e2e [--launcher <program>] <brimlow> "
                             "<brimlow-devserver> <artifacts>\n");
        return 2;
    }
    game.push_back(fs::absolute(args[0]).string());
    const fs::path artifacts = args[2];
    std::error_code ec;
    fs::create_directories(artifacts, ec);
    try {
        play(game, fs::absolute(args[1]), fs::absolute(artifacts));
    } catch (const Failure& f) {
        std::fprintf(stderr, "e2e: FAILED: %s\n", f.what.c_str());
        return 1;
    }
    log("passed");
    return 0;
}
