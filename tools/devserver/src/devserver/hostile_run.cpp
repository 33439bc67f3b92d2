/*
 * Plays one case on two threads: the calling thread builds the app, connects it, brings it to the
 * case's screen and steps every frame, while a sender thread writes the burst to the server's end
 * of the connection. The threads share that connection and one atomic stop flag; the world is
 * touched by the calling thread alone. Order matters: the heap baseline is read after the set-up
 * and before the sender starts, so growth counts only what came later. A set-up step that fails
 * returns the outcome as filled so far, without heap figures.
 */
#include "devserver/hostile_run.hpp"

#include "devserver/heap_probe.hpp"
#include "devserver/scripted_server.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/headless_app.hpp"
#include "main/startup.hpp"
#include "net/net_client.hpp"
#include "proto/frame.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <span>
#include <thread>

namespace devserver {
namespace {

using Clock = std::chrono::steady_clock;

// Steps frames until `done` holds or `timeout` passes; false on timeout.
template <class F>
bool step_until(engine::HeadlessApp& h, F done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!done()) {
        // Checked only between steps, so one slow step can overrun the timeout. A condition that
        // already holds succeeds without stepping.
        if (Clock::now() > until) return false;
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::optional<std::int64_t> growth(std::optional<std::size_t> now,
                                   std::optional<std::size_t> base) {
    // A missing reading gives no figure, since 0 would read as no growth.
    if (!now || !base) return std::nullopt;
    // Signed before subtracting, because the heap can shrink: 900 now against a base of 1000 gives
    // -100.
    return static_cast<std::int64_t>(*now) - static_cast<std::int64_t>(*base);
}

// Writes all of `bytes` on a non-blocking stream, waiting out a full socket, until the peer
// fails or `stop` is set. A shutdown from another thread does not wake a blocked send
// everywhere (not under Wine), so the sender must never block.
bool send_until_stopped(client::net::TcpStream& stream, std::span<const std::uint8_t> bytes,
                        const std::atomic<bool>& stop) {
    using client::net::IoStatus;
    while (!bytes.empty()) {
        if (stop) return false;
        const auto r = client::net::write_all(stream, bytes);
        // A partial write counts whatever the status: with 300 of 1000 bytes taken, the next pass
        // sends the other 700 and repeats none.
        bytes = bytes.subspan(r.written);
        if (r.status == IoStatus::Ok) return true;
        if (r.status != IoStatus::WouldBlock && r.status != IoStatus::Interrupted) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

HostileOutcome run_hostile_case(const HostileCase& c, const HostileRunConfig& config) {
    using namespace std::chrono_literals;
    HostileOutcome out;
    engine::App app;
    client::state::Options options;
    options.frame_limit = std::numeric_limits<std::uint32_t>::max();
    client::build_app(app, {.options_file = {}, .asset_root = config.asset_root, .headless = true},
                      options);
    app.set_time_step(1.0 / 60.0);
    engine::HeadlessApp h(app, 1920, 1080);
    engine::World& world = app.world();
    h.step(2);

    auto server = ScriptedServer::start();
    if (!server) return out;
    world.resource_mut<client::net::NetClient>().connect(server->address());
    auto conn = server->accept(5s);
    if (!conn) return out;
    const auto connected = [&] { return world.resource<client::net::NetClient>().connected; };
    if (!step_until(h, connected, 5s)) return out;

    auto& session = world.resource_mut<client::state::Session>();
    session.account = std::string(hostile_account);
    session.character = std::string(hostile_character);
    world.resource_mut<engine::NextState<client::state::AppState>>().set(c.screen);
    h.step();
    if (c.screen == client::state::AppState::Game) {
        // A real world first, its models loaded, so the case measures only what it adds.
        conn->send_raw(legit_world_frame());
        const bool ready = step_until(
            h,
            [&] {
                // Both conditions are needed: pending can be 0 before the world frame has been
                // applied and asked for any model. No asset server counts as not ready.
                const auto* assets = world.try_resource<engine::AssetServer>();
                return world.resource<client::state::WorldState>().loaded && assets &&
                       assets->pending() == 0;
            },
            20s);
        if (!ready) return out;
    }
    h.step(60);
    out.reached_screen =
        world.resource<engine::State<client::state::AppState>>().current == c.screen;
    // The loop below knows the marker by the notice it leaves, so an older notice must not be
    // there to be taken for it.
    world.resource_mut<client::state::Session>().notice.clear();

    // Everything the sender needs is built before the baseline is taken.
    const shared::proto::Bytes burst = c.burst();
    const shared::proto::Bytes marker = shared::proto::encode_frame(
        shared::proto::ServerMessage{shared::proto::ServerMessage::ConnectOk{}});
    const auto base = heap_in_use();
    // Starts at the baseline, so the peak is never below it. Without a baseline it stays empty, as
    // the frame step updates it only when it has a value.
    std::optional<std::size_t> peak = base;
    std::atomic<bool> stop{false};
    if (!client::net::set_nonblocking(conn->stream())) return out;
    std::thread sender([&] {
        for (int i = 0; i < c.repeats && !stop; ++i) {
            if (i > 0) std::this_thread::sleep_for(c.interval);
            if (!send_until_stopped(conn->stream(), burst, stop)) break;
        }
        // The marker follows the burst on the same stream, so the client reads it after every
        // burst byte.
        send_until_stopped(conn->stream(), marker, stop);
    });

    const auto frame = [&] {
        const double t0 = thread_cpu_seconds();
        h.step();
        out.longest_frame_cpu = std::max(out.longest_frame_cpu, thread_cpu_seconds() - t0);
        ++out.frames;
        // Sampled once a frame after the timing is taken, so the probe is not counted as frame
        // time; memory taken and freed within one step does not show.
        if (const auto now = heap_in_use(); now && peak) peak = std::max(*peak, *now);
    };
    const auto until = Clock::now() + config.deadline;
    while (Clock::now() < until) {
        frame();
        const auto& net = world.resource<client::net::NetClient>();
        // Tested before the connection, so a frame that applies the marker and also loses the
        // connection still counts as applied.
        if (world.resource<client::state::Session>().notice == "Connected.") {
            out.marker_applied = true;
            break;
        }
        if (!net.connected) break;
    }
    out.connection_kept = world.resource<client::net::NetClient>().connected;
    // A sender still writing to a client that stopped reading gives up.
    stop = true;
    // The thread uses locals by reference and must end before they do. The join can take up to one
    // interval, as the sleep between bursts does not watch the flag.
    sender.join();
    for (int i = 0; i < config.settle_frames; ++i)
        frame();

    out.notice = world.resource<client::state::Session>().notice;
    out.peak_heap_growth = growth(peak, base);
    out.final_heap_growth = growth(heap_in_use(), base);
    return out;
}

} // namespace devserver
