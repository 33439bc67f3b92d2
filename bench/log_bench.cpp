// Log speed: what a line costs when the filter drops it, and when it is written.
#include "engine/log/filter.hpp"
#include "engine/log/log.hpp"

#include <benchmark/benchmark.h>

namespace {

namespace log = engine::log;

void install(const char* text) {
    log::set_filter(*log::parse_filter(text).filter);
}

// The common case: a debug line under the default filter.
void BM_DroppedLine(benchmark::State& state) {
    install("");
    for (auto _ : state)
        log::debug("render", "dropped");
    install("");
}
BENCHMARK(BM_DroppedLine);

// A debug line from a module without a rule while another module logs at debug.
void BM_DroppedLineBesideAModuleRule(benchmark::State& state) {
    install("render=debug,net=trace");
    for (auto _ : state)
        log::debug("ui", "dropped");
    install("");
}
BENCHMARK(BM_DroppedLineBesideAModuleRule);

// A written line, formatted with its time, into a sink that only counts.
void BM_WrittenLine(benchmark::State& state) {
    std::size_t bytes = 0;
    log::set_sink([&](std::string_view line) { bytes += line.size(); });
    for (auto _ : state)
        log::info("assets", "textures/water.png: not a regular file");
    log::set_sink({});
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_WrittenLine);

} // namespace

BENCHMARK_MAIN();
