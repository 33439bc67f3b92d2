#include "engine/log/log.hpp"

#include "engine/log/filter.hpp"

// spdlog formats the line (time, level, module) and writes it to the console; both it and fmt
// are used header-only, so no compiled library has to be built for any target.
#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#define SPDLOG_LEVEL_NAMES                                                                         \
    {                                                                                              \
        spdlog::string_view_t("TRACE"), spdlog::string_view_t("DEBUG"),                            \
            spdlog::string_view_t("INFO"), spdlog::string_view_t("WARN"),                          \
            spdlog::string_view_t("ERROR"), spdlog::string_view_t("CRITICAL"),                     \
            spdlog::string_view_t("OFF")                                                           \
    }
#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace engine::log {
namespace {

constexpr const char* pattern = "%Y-%m-%d %H:%M:%S.%e %^%-5l%$ %n: %v";

// Hands each formatted line to a callback.
class CallbackSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    explicit CallbackSink(Sink sink) : sink_(std::move(sink)) {}

private:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::string_view text(line.data(), line.size());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        sink_(text);
    }
    void flush_() override {}

    Sink sink_;
};

std::unique_ptr<spdlog::sinks::sink> make_sink(Sink sink) {
    std::unique_ptr<spdlog::sinks::sink> out;
    if (sink)
        out = std::make_unique<CallbackSink>(std::move(sink));
    else
        out = std::make_unique<spdlog::sinks::stderr_color_sink_st>();
    out->set_pattern(pattern);
    return out;
}

// The log is the one process-wide piece of engine state: any thread logs (the asset loader's
// worker too) without access to a world. The lock guards the filter, the sink and the output,
// so lines never interleave.
struct State {
    std::mutex lock;
    Filter filter;
    std::unique_ptr<spdlog::sinks::sink> sink = make_sink({});
};

// Never destroyed, so that a thread may still log while static objects are torn down.
State& state() {
    static State* s = new State;
    return *s;
}

// The fast gate: the most verbose level any module passes, plus a bit telling whether modules
// have rules of their own (then a line that gets past the level takes the lock to look).
constexpr std::uint8_t has_rules = 0x80;
std::atomic<std::uint8_t> gate{static_cast<std::uint8_t>(Level::Info)};

std::uint8_t gate_of(const Filter& f) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(f.most_verbose()) |
                                     (f.modules.empty() ? 0 : has_rules));
}

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
    case Level::Error:
        return spdlog::level::err;
    case Level::Warn:
        return spdlog::level::warn;
    case Level::Info:
        return spdlog::level::info;
    case Level::Debug:
        return spdlog::level::debug;
    case Level::Trace:
        return spdlog::level::trace;
    }
    return spdlog::level::info;
}

// 0: the line does not pass; 1: it passes; 2: the module rules decide.
int quick_decision(Level level) {
    const std::uint8_t g = gate.load(std::memory_order_relaxed);
    if (static_cast<std::uint8_t>(level) > (g & ~has_rules)) return 0;
    return (g & has_rules) ? 2 : 1;
}

} // namespace

bool enabled(Level level, std::string_view module) {
    const int quick = quick_decision(level);
    if (quick != 2) return quick == 1;
    State& s = state();
    const std::lock_guard hold(s.lock);
    return s.filter.passes(level, module);
}

void write(Level level, std::string_view module, std::string_view message) {
    const int quick = quick_decision(level);
    if (quick == 0) return;
    State& s = state();
    const std::lock_guard hold(s.lock);
    if (quick == 2 && !s.filter.passes(level, module)) return;
    s.sink->log(spdlog::details::log_msg(spdlog::string_view_t(module.data(), module.size()),
                                         to_spdlog(level),
                                         spdlog::string_view_t(message.data(), message.size())));
}

void set_filter(const Filter& filter) {
    State& s = state();
    const std::lock_guard hold(s.lock);
    s.filter = filter;
    gate.store(gate_of(filter), std::memory_order_relaxed);
}

Filter current_filter() {
    State& s = state();
    const std::lock_guard hold(s.lock);
    return s.filter;
}

void set_sink(Sink sink) {
    auto out = make_sink(std::move(sink));
    State& s = state();
    const std::lock_guard hold(s.lock);
    s.sink = std::move(out);
}

} // namespace engine::log
