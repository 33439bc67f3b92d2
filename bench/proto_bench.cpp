// Codec throughput: decoding a busy WorldState frame and encoding a Move request.
// Each benchmark also times a memcpy of the same bytes in the same run and reports
// `vs_memcpy`, its rate as a fraction of memcpy's (1/40 = 0.025).
#include "proto/codec.hpp"
#include "proto/frame.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace shared::proto;
using Clock = std::chrono::steady_clock;

// 500 characters, 500 mobs, 20 NPCs with 8 offers each and 100 chat lines.
ServerMessage busy_world() {
    WorldSnapshot w;
    for (int i = 0; i < 500; ++i) {
        const std::string account = "player" + std::to_string(i);
        const std::string name = "hero" + std::to_string(i);
        CharacterSnapshot c{account + ":" + name,
                            account,
                            name,
                            "Warrior",
                            static_cast<std::uint32_t>(1 + i % 30),
                            i * 17,
                            {100.0f + i * 0.25f, 150.0f - i * 0.125f},
                            {0.6f, -0.8f},
                            1.25f,
                            40 + i % 60,
                            100,
                            std::nullopt,
                            i % 7 == 0};
        if (i % 3 == 0) c.food_buff_end = 1.7e9 + i;
        w.characters.insert_or_assign(c.key, c);
    }
    const MobKind kinds[] = {MobKind::Skeleton, MobKind::Goblin, MobKind::Orc, MobKind::Ghoul};
    const char* names[] = {"Skeleton", "Goblin", "Orc", "Ghoul"};
    for (std::uint32_t i = 0; i < 500; ++i) {
        w.mobs.insert_or_assign(i, MobSnapshot{i,
                                               names[i % 4],
                                               kinds[i % 4],
                                               {80.0f + i * 0.3f, 90.0f + i * 0.2f},
                                               0.5f,
                                               static_cast<std::int32_t>(5 + i % 20),
                                               25});
    }
    const char* items[] = {
        "Bread",          "Sword_Wood_01",   "Helmet_Copper_01", "Chest_Copper_01",
        "Legs_Copper_01", "Boots_Copper_01", "Gloves_Copper_01", "Bracers_Copper_01"};
    for (int i = 0; i < 20; ++i) {
        NpcSnapshot n{"vendor_" + std::to_string(i),
                      "Vendor " + std::to_string(i),
                      10,
                      {150.0f + i, 160.0f},
                      3.1f,
                      {}};
        for (int k = 0; k < 8; ++k)
            n.stock.push_back({items[k], "GoldCoin", 2 + k * 5});
        const std::string id = n.id;
        w.npcs.insert_or_assign(id, std::move(n));
    }
    for (int i = 0; i < 100; ++i) {
        w.chat_log.push_back(
            {"player" + std::to_string(i),
             "anyone selling copper boots near the south bridge? #" + std::to_string(i),
             1700000000 + i});
    }
    return ServerMessage{ServerMessage::WorldState{std::move(w)}};
}

// memcpy's rate for `size` bytes, in bytes per second, timed over about 20 ms.
double memcpy_rate(std::size_t size) {
    std::vector<std::uint8_t> src(size, 0x5A), dst(size);
    std::size_t rounds = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        for (int i = 0; i < 64; ++i) {
            std::memcpy(dst.data(), src.data(), size);
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(dst.data());
        }
        rounds += 64;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(20));
    return static_cast<double>(rounds * size) / std::chrono::duration<double>(now - start).count();
}

// Sets bytes per second and the rate relative to memcpy measured in this run.
void report(benchmark::State& state, std::size_t size, Clock::duration spent) {
    const auto bytes = static_cast<double>(state.iterations() * size);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    const double rate = bytes / std::chrono::duration<double>(spent).count();
    state.counters["frame_bytes"] = static_cast<double>(size);
    state.counters["vs_memcpy"] = rate / memcpy_rate(size);
}

// decode_frames over a receive buffer holding one WorldState frame, the new message then
// replacing the previous one as the client's snapshot does (refilling the buffer, one copy of
// the frame, and freeing the previous snapshot are part of each round).
void BM_DecodeWorldStateFrame(benchmark::State& state) {
    const Bytes frame = encode_frame(busy_world());
    Bytes buffer;
    buffer.reserve(frame.size());
    ServerMessage current;
    const auto start = Clock::now();
    for (auto _ : state) {
        buffer.assign(frame.begin(), frame.end());
        auto messages = decode_frames(buffer);
        if (messages.size() != 1) state.SkipWithError("frame did not decode");
        current = std::move(messages.front());
        benchmark::DoNotOptimize(&current);
    }
    report(state, frame.size(), Clock::now() - start);
}
BENCHMARK(BM_DecodeWorldStateFrame)->Unit(benchmark::kMicrosecond);

// The same round as the client runs it: each frame decodes into the message that the snapshot
// before last was handed back in, so its strings and lists are reused rather than allocated.
void BM_DecodeWorldStateFrameReusing(benchmark::State& state) {
    const Bytes frame = encode_frame(busy_world());
    Bytes buffer;
    buffer.reserve(frame.size());
    WorldSnapshot current;
    std::vector<ServerMessage> spares;
    const auto start = Clock::now();
    for (auto _ : state) {
        buffer.assign(frame.begin(), frame.end());
        auto messages = decode_frames(buffer, {}, nullptr, &spares);
        if (messages.size() != 1) state.SkipWithError("frame did not decode");
        std::swap(current, std::get<ServerMessage::WorldState>(messages.front().value).data);
        spares.push_back(std::move(messages.front()));
        benchmark::DoNotOptimize(&current);
    }
    report(state, frame.size(), Clock::now() - start);
}
BENCHMARK(BM_DecodeWorldStateFrameReusing)->Unit(benchmark::kMicrosecond);

// decode_message on the same body, without the buffer handling.
void BM_DecodeWorldStateBody(benchmark::State& state) {
    const Bytes body = encode_message(busy_world());
    ServerMessage current;
    const auto start = Clock::now();
    for (auto _ : state) {
        auto decoded = decode_message(body);
        current = std::move(decoded.value().data);
        benchmark::DoNotOptimize(&current);
    }
    report(state, body.size(), Clock::now() - start);
}
BENCHMARK(BM_DecodeWorldStateBody)->Unit(benchmark::kMicrosecond);

// The whole frame of a Move request, as write_message builds it.
void BM_EncodeMoveFrame(benchmark::State& state) {
    const ClientMessage move{ClientMessage::Move{{0.6f, -0.8f}}};
    const std::size_t size = encode_frame(move).size();
    const auto start = Clock::now();
    for (auto _ : state) {
        Bytes frame = encode_frame(move);
        benchmark::DoNotOptimize(frame.data());
    }
    report(state, size, Clock::now() - start);
}
BENCHMARK(BM_EncodeMoveFrame);

// The Move body into memory that already exists (no allocation).
void BM_EncodeMoveBody(benchmark::State& state) {
    const ClientMessage move{ClientMessage::Move{{0.6f, -0.8f}}};
    const std::size_t size = encoded_size(move);
    Bytes out(size);
    const auto start = Clock::now();
    for (auto _ : state) {
        encode_to(out.data(), move);
        benchmark::ClobberMemory();
    }
    report(state, size, Clock::now() - start);
}
BENCHMARK(BM_EncodeMoveBody);

} // namespace

BENCHMARK_MAIN();
