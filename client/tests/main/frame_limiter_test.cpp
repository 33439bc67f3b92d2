/*
 * Pins down frame_target and FrameLimiter without real waiting: the limiter's now and sleep hooks
 * run on a fake clock, so the tests see the exact durations asked for. A first tick only sets the
 * starting point, advance stands for a frame's work, and the next tick sleeps for the rest.
 */
#include "main/frame_limiter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace client {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

TEST(FrameTarget, IsOneOverTheLimitRoundedToTheNanosecond) {
    struct Case {
        std::uint32_t limit;
        nanoseconds target;
    };
    // One second over 60 is 16,666,666.67 ns, which rounds up to 16,666,667; a limit of 0 gives
    // the same target as 1.
    const Case cases[] = {
        {0, 1s}, {1, 1s}, {60, 16'666'667ns}, {240, 4'166'667ns}, {360, 2'777'778ns},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_target(c.limit), c.target) << c.limit;
}

// A limiter on a fake clock that only sleeping and `advance` move.
struct FakeLimiter {
    LimiterClock::time_point clock{};
    std::vector<nanoseconds> sleeps;
    FrameLimiter limiter;

    FakeLimiter() {
        // Both hooks capture this, so the object must stay where it was built.
        limiter.now = [this] { return clock; };
        limiter.sleep = [this](nanoseconds d) {
            sleeps.push_back(d);
            clock += d;
        };
    }
    void advance(nanoseconds d) { clock += d; }
};

TEST(FrameLimiter, SleepsOnlyForWhatIsLeftOfTheTarget) {
    struct Case {
        const char* name;
        std::uint32_t limit;
        nanoseconds frame_work;
        std::vector<nanoseconds> expected;
    };
    const Case cases[] = {
        {"short frame", 240, 1ms, {4'166'667ns - 1ms}},
        {"exactly the target", 240, 4'166'667ns, {}},
        {"longer than the target", 240, 10ms, {}},
        {"limit 0 acts as 1", 0, 250ms, {750ms}},
    };
    for (const Case& c : cases) {
        FakeLimiter f;
        f.limiter.tick(c.limit);
        EXPECT_TRUE(f.sleeps.empty()) << c.name << ": the first run never sleeps";
        f.advance(c.frame_work);
        f.limiter.tick(c.limit);
        EXPECT_EQ(f.sleeps, c.expected) << c.name;
    }
}

TEST(FrameLimiter, MeasuresFromTheEndOfItsPreviousSleep) {
    FakeLimiter f;
    f.limiter.tick(100); // 10 ms target
    f.advance(3ms);
    f.limiter.tick(100);
    f.advance(4ms);
    f.limiter.tick(100);
    // 10 - 3 = 7 ms, ending at 10 ms; work then runs to 14 ms, leaving 6. Measured from the second
    // tick's start at 3 ms, 11 ms would have passed and nothing would be slept.
    EXPECT_EQ(f.sleeps, (std::vector<nanoseconds>{7ms, 6ms}));
}

TEST(FrameLimiter, ReadsTheLimitEveryRun) {
    FakeLimiter f;
    f.limiter.tick(1000);
    f.advance(1ms);
    f.limiter.tick(10);
    EXPECT_EQ(f.sleeps, (std::vector<nanoseconds>{99ms}));
}

} // namespace
} // namespace client
