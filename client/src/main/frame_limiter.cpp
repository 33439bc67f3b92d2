/*
 * Holds each frame to a target duration worked out anew from the current options, so a changed
 * limit applies from the next run.
 */
#include "main/frame_limiter.hpp"

#include "state/options.hpp"

#include <algorithm>
#include <cmath>

namespace client {

std::chrono::nanoseconds frame_target(std::uint32_t frame_limit) {
    const double seconds = 1.0 / static_cast<double>(std::max<std::uint32_t>(frame_limit, 1));
    // A limit of 60 gives 16,666,667 ns; 0 counts as 1, so one second.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
}

void FrameLimiter::tick(std::uint32_t frame_limit) {
    const std::chrono::nanoseconds target = frame_target(frame_limit);
    if (last) {
        const auto elapsed = now() - *last;
        if (target > elapsed) sleep(target - elapsed);
    }
    // Stamped after the sleep, so oversleeping is not made up in the next frame.
    last = now();
}

void frame_limiter(engine::World& world) {
    const auto* options = world.try_resource<state::Options>();
    if (!options) return;
    world.local<FrameLimiter>().tick(options->frame_limit);
}

} // namespace client
