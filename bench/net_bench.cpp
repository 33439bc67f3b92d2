// Per-frame cost of the network core: polling an idle connection and dispatching nothing (what
// every pre-game frame pays), and draining, decoding and dispatching a burst of messages.

#include "dispatch/dispatch.hpp"
#include "net/net_client.hpp"
#include "net/socket.hpp"
#include "proto/frame.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using client::net::NetClient;
using shared::proto::ServerMessage;

// Holds both ends of one connection together: `server` is the accepted peer of `net`, and it must
// stay alive while the benchmark polls.
struct Loopback {
    client::net::TcpListener listener;
    client::net::TcpStream server;
    NetClient net;
};

// A NetClient connected to a plain loopback peer.
bool open_loopback(Loopback& lb) {
    // Port 0 lets the system pick a free port, which local_port then reads back for the client's
    // address.
    auto l = client::net::listen_tcp("127.0.0.1", 0, 4);
    if (!l) return false;
    lb.listener = std::move(*l);
    lb.net.connect("127.0.0.1:" + std::to_string(client::net::local_port(lb.listener)));
    auto s = client::net::accept_with_timeout(lb.listener, 2s);
    if (!s) return false;
    lb.server = std::move(*s);
    // `connected` is only seen to change through net_poll, so the client is polled here until it
    // reports the connection. With a 1 ms sleep after each of at most 2000 polls, this gives up
    // after roughly two seconds or more.
    for (int i = 0; i < 2000 && !lb.net.connected; ++i) {
        client::net::net_poll(lb.net);
        std::this_thread::sleep_for(1ms);
    }
    return lb.net.connected;
}

// Owns the state that dispatch writes to. view() hands out pointers to these members, so the
// object must stay in place and outlive the view.
struct Targets {
    client::state::Session session;
    client::state::WorldState world;
    client::state::PlayerData player;
    client::ui::hud::ChatLog chat;
    std::vector<client::effects::FxEvent> fx;
    client::dispatch::DispatchTargets view() { return {&session, &world, &player, &chat, &fx}; }
};

// The peer sends nothing, so each round is one poll without data and one dispatch without
// messages.
void BM_IdleFrame(benchmark::State& state) {
    Loopback lb;
    if (!open_loopback(lb)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    Targets t;
    for (auto _ : state) {
        client::net::net_poll(lb.net);
        auto out =
            client::dispatch::dispatch_messages(lb.net, client::state::AppState::Login, t.view());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_IdleFrame);

void BM_BurstOfChatLines(benchmark::State& state) {
    Loopback lb;
    if (!open_loopback(lb)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    // The frames are encoded once and joined end to end, so encoding is not part of the timing.
    shared::proto::Bytes burst;
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = shared::proto::encode_frame(
            ServerMessage{ServerMessage::Chat{"Someone", "a line of chat text", 1}});
        burst.insert(burst.end(), f.begin(), f.end());
    }
    Targets t;
    for (auto _ : state) {
        // Writing and the short sleep that lets the bytes cross the loopback are left out of the
        // timing.
        state.PauseTiming();
        client::net::write_all(lb.server, burst);
        std::this_thread::sleep_for(200us);
        state.ResumeTiming();
        // One poll may bring in only part of the burst, so polling goes on until all `count`
        // messages are queued. This relies on dispatch having emptied the inbox in the round
        // before, as leftovers would end the wait early.
        while (lb.net.inbox.size() < count)
            client::net::net_poll(lb.net);
        client::dispatch::dispatch_messages(lb.net, client::state::AppState::Game, t.view());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_BurstOfChatLines)->Arg(100);

} // namespace

BENCHMARK_MAIN();
