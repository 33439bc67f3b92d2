// brimlow-hostile-gl: the hostile-server cases against the real game executable on the current
// X display (software GL under Xvfb; tools/hostile-gl/run.sh starts one). For each case it
// starts the hostile server (`brimlow-hostile --serve CASE`) and the game, plays to the case's
// screen with X input as a player would (title, join with the server's address, login, the
// character list, the world), waits until the game's memory has settled, has the burst sent
// and follows the game until the burst is read and 60 more frames have been presented. One row
// per case: resident memory before the burst, at its peak (VmHWM, the whole run) and at the end;
// the frames presented from the burst on, the longest of them in wall time and in the main
// thread's CPU time, their median CPU time and how many took over 250 ms of it; whether
// drawing went on; how the connection came out. The picture at the
// end lands in the artifacts folder as <case>.png.
//
//   brimlow-hostile-gl <brimlow> <brimlow-hostile> <artifacts> [case...]
//
// Without cases it runs "baseline_menus", "baseline_game" and then every hostile case. A game
// past 4 GiB resident is killed. Goals: peak at most 600 MB, no frame over 250 ms of CPU.

#include "devserver/character.hpp"
#include "devserver/hostile_cases.hpp"
#include "failure.hpp"
#include "frame_watch.hpp"
#include "launch.hpp"
#include "menus.hpp"
#include "process_probe.hpp"
#include "serve_peer.hpp"
#include "ui/hud/plates.hpp"

#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using client::state::AppState;
using e2e::Rect;
using hostile_gl::Clock;

constexpr std::uint64_t MB = 1000 * 1000;
constexpr std::uint64_t kill_over = 4096ull * 1024 * 1024;
constexpr int frames_after = 60;
const std::string account = "hostile";
const std::string row_text = "hero  [Warrior]  Lv 3";
const e2e::Rgb health_fill = e2e::rgb(engine::Color::srgb(0.75f, 0.2f, 0.2f));

struct Programs {
    fs::path game, hostile;
};

struct Row {
    double base_mb = 0, peak_mb = 0, end_mb = 0;
    hostile_gl::FramesSince frames;
    bool drawing = false;
    std::string outcome;
};

double mb(std::uint64_t bytes) {
    return static_cast<double>(bytes) / MB;
}

// The game and everything that watches it during one case.
struct Run {
    e2e::Twin& twin;
    hostile_gl::ServePeer& server;
    e2e::Child& game;
    e2e::Screen& screen;
    hostile_gl::FrameWatch& watch;
    std::uint64_t peak = 0; // VmHWM, last seen
};

// The game's memory now, keeping its peak; none once it is gone.
std::optional<hostile_gl::Resident> sample(Run& r) {
    const pid_t pid = r.game.pid();
    if (pid <= 0 || !r.game.running()) return std::nullopt;
    auto m = hostile_gl::resident(pid);
    if (m) r.peak = std::max(r.peak, m->peak);
    return m;
}

// From the title screen to the case's screen, as a player would.
void reach(Run& r, AppState screen) {
    using e2e::menu_probes;
    r.twin.show(AppState::Intro, "");
    auto p = menu_probes(r.twin, {"Join Server", "Settings", "Quit Game"});
    r.screen.wait("title screen", e2e::all(p));
    e2e::press(r.screen, r.twin, "Join Server", p);

    const std::string ip = "server ip (e.g. 127.0.0.1)";
    r.twin.show(AppState::JoinServer, "");
    p = menu_probes(r.twin, {"Local Server", "Connect", "Back"}, {ip});
    r.screen.wait("join screen", e2e::all(p));
    e2e::fill(r.screen, r.twin, ip, "127.0.0.1:" + std::to_string(r.server.port()));
    r.screen.key("Return");
    e2e::wait_for("the connection", r.server.says("connected"));

    r.twin.show(AppState::Login, "Connected.");
    p = menu_probes(r.twin, {"Login", "Create Account", "Back"}, {"account name"});
    r.screen.wait("login screen", e2e::all(p));
    e2e::fill(r.screen, r.twin, "account name", account);
    r.screen.key("Return");
    if (screen == AppState::Login) return e2e::wait_for("the login", r.server.says("screen"));

    r.twin.show(AppState::Characters, "",
                std::vector<shared::proto::CharacterSummary>{{"hero", "Warrior", 3}});
    p = menu_probes(r.twin, {"Join Server", "Create New", "Delete Selected", "Back"});
    const Rect row = r.twin.clickable(row_text);
    p[row_text] = e2e::colour_at("character row", row.at(4, row.h / 2), e2e::button_idle);
    r.screen.wait("character list", e2e::all(p));
    if (screen == AppState::Characters)
        return e2e::wait_for("the list asked for", r.server.says("screen"));

    r.screen.click(
        row.centre(), "selecting the row",
        r.screen.shows(e2e::colour_at("selected row", row.at(4, row.h / 2), e2e::button_pressed)));
    p[row_text] = e2e::colour_at("selected row", row.at(4, row.h / 2), e2e::button_pressed);
    e2e::press(r.screen, r.twin, "Join Server", p);
    e2e::wait_for("the world sent", r.server.says("screen"));

    e2e::GameView view;
    view.account = account;
    view.character = "hero";
    const devserver::CharacterData kit = devserver::starting_character();
    view.data.inventory = kit.inventory;
    view.data.equipment = kit.equipment;
    view.data.stats = devserver::stats_of(kit);
    view.snapshot = devserver::legit_world();
    r.twin.show_game(view);
    namespace plates = client::ui::hud::plates;
    const Rect hp = r.twin.node<plates::PlayerHpBar>();
    r.screen.wait(
        "the game",
        e2e::all_of({e2e::colour_at("own health bar", hp.centre(), health_fill, 4),
                     e2e::pixels_in("own plate name", r.twin.node<plates::PlayerPlateText>(),
                                    "text", e2e::bright, 20)}));
}

// Waits until the game's resident memory has moved less than 2 MB over the last 2 s and the
// last 10 frames, whichever is longer (models and textures load in the background).
void settle(Run& r) {
    struct Seen {
        Clock::time_point at;
        std::size_t frames;
        std::uint64_t rss;
    };
    std::deque<Seen> seen;
    e2e::wait_for("memory settling", [&]() -> std::optional<std::string> {
        const auto m = sample(r);
        if (!m) e2e::fail("the game stopped");
        const Seen now{Clock::now(), r.watch.count(), m->now};
        seen.push_back(now);
        while (seen.size() > 1 && now.at - seen[1].at >= 2s && now.frames - seen[1].frames >= 10)
            seen.pop_front();
        const Seen& then = seen.front();
        const auto moved = now.rss > then.rss ? now.rss - then.rss : then.rss - now.rss;
        if (now.at - then.at >= 2s && now.frames - then.frames >= 10 && moved < 2 * MB)
            return std::nullopt;
        return "resident " + std::to_string(now.rss / MB) + " MB, moved " +
               std::to_string(moved / MB) + " MB, " + std::to_string(now.frames - then.frames) +
               " frames in the window";
    });
}

Row run_case(const Programs& programs, e2e::Twin& twin, const std::string& name,
             AppState screen_of_case, const fs::path& artifacts) {
    const fs::path work = artifacts / "run" / name;
    fs::remove_all(work);
    fs::create_directories(work / "run");
    hostile_gl::ServePeer server(programs.hostile, name);
    e2e::Child game({programs.game.string()}, work);
    const std::string id = e2e::game_window(game);
    auto watch = hostile_gl::FrameWatch::start(id, game.pid());
    if (!watch) e2e::fail("no frames to watch: the X server lacks DAMAGE, or the window went");
    e2e::Screen screen(id, work);
    screen.park();
    Run r{twin, server, game, screen, *watch};

    reach(r, screen_of_case);
    settle(r);
    Row row;
    row.base_mb = mb(sample(r).value_or(hostile_gl::Resident{}).now);
    const std::size_t mark = watch->count();
    server.burst();

    // The burst is read (or the connection ends, or the game), then 60 more frames.
    std::string outcome;
    std::optional<std::size_t> read_at;
    const auto until = Clock::now() + 180s;
    while (outcome.empty()) {
        const auto m = sample(r);
        if (!m) {
            outcome = "game ended";
        } else if (m->now > kill_over) {
            kill(game.pid(), SIGKILL);
            outcome = "killed past 4 GiB";
        } else if (!read_at && (server.said("drained") || server.said("closed"))) {
            read_at = watch->count();
        } else if (read_at && watch->count() >= *read_at + frames_after) {
            outcome = server.said("closed") ? "connection closed" : "read, connection kept";
        } else if (Clock::now() > until) {
            outcome = read_at ? "too few frames after the burst" : "burst not read in 180 s";
        }
        std::this_thread::sleep_for(20ms);
    }
    row.frames = watch->since(mark);
    row.drawing = read_at && watch->count() >= *read_at + frames_after;
    if (const auto m = sample(r)) {
        row.end_mb = mb(m->now);
        if (auto shot = screen.capture())
            engine::write_png((artifacts / (name + ".png")).string(), *shot);
    }
    row.peak_mb = mb(r.peak);
    row.outcome = outcome;
    return row;
}

std::vector<std::pair<std::string, AppState>> all_cases() {
    std::vector<std::pair<std::string, AppState>> cases = {{"baseline_menus", AppState::Characters},
                                                           {"baseline_game", AppState::Game}};
    for (const auto& c : devserver::hostile_cases())
        cases.emplace_back(std::string(c.name), c.screen);
    return cases;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: brimlow-hostile-gl <brimlow> <brimlow-hostile> <artifacts> [case...]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const Programs programs{fs::absolute(argv[1]), fs::absolute(argv[2])};
    const fs::path artifacts = fs::absolute(argv[3]);
    fs::create_directories(artifacts / "run");
    const std::vector<std::string> wanted(argv + 4, argv + argc);

    std::optional<e2e::Twin> twin;
    try {
        twin.emplace(artifacts / "run");
    } catch (const e2e::Failure& f) {
        std::fprintf(stderr, "hostile-gl: %s\n", f.what.c_str());
        return 1;
    }
    std::printf("%-22s %9s %9s %9s %7s %10s %10s %10s %6s %8s  %s\n", "case", "before MB",
                "peak MB", "end MB", "frames", "longest ms", "CPU max ms", "CPU median", ">250ms",
                "drawing", "outcome");
    std::fflush(stdout);
    int failed = 0;
    for (const auto& [name, screen] : all_cases()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        try {
            const Row r = run_case(programs, *twin, name, screen, artifacts);
            std::printf("%-22s %9.0f %9.0f %9.0f %7d %10.0f %10.0f %10.0f %6d %8s  %s\n",
                        name.c_str(), r.base_mb, r.peak_mb, r.end_mb, r.frames.frames,
                        r.frames.longest_wall * 1e3, r.frames.longest_cpu * 1e3,
                        r.frames.median_cpu * 1e3, r.frames.over_250ms_cpu,
                        r.drawing ? "yes" : "NO", r.outcome.c_str());
        } catch (const e2e::Failure& f) {
            ++failed;
            std::printf("%-22s run failed: %s\n", name.c_str(), f.what.c_str());
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
