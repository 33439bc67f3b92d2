#pragma once
// Caps the frame rate at the `frame_limit` option by sleeping at the end of every frame.
//
// The limiter measures from the end of its own previous run, so a whole frame (schedules and
// sleep) lasts about 1 / max(frame_limit, 1) seconds. It sleeps once (no busy waiting) and never
// on its first run or after a frame that already took the target or longer.

#include "engine/ecs/world.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace client {

using LimiterClock = std::chrono::steady_clock;

// The frame duration for a limit: 1 / max(limit, 1) s, to the nearest nanosecond.
std::chrono::nanoseconds frame_target(std::uint32_t frame_limit);

// The limiter with its clock and sleep injectable; keeps the end of its previous run.
struct FrameLimiter {
    std::function<LimiterClock::time_point()> now = [] { return LimiterClock::now(); };
    std::function<void(std::chrono::nanoseconds)> sleep = [](std::chrono::nanoseconds d) {
        std::this_thread::sleep_for(d);
    };
    std::optional<LimiterClock::time_point> last;

    // One run: sleeps for what is left of the target since the previous run, then stamps.
    void tick(std::uint32_t frame_limit);
};

// System in the frame's last schedule: `FrameLimiter::tick` with `Options::frame_limit`.
void frame_limiter(engine::World& world);

} // namespace client
