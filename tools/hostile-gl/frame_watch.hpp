#pragma once
// Counts the frames a window presents, through the X server's DAMAGE extension: each buffer
// swap of a software-GL window writes its pixels to the window, which the server reports as
// damage, whether or not any pixel changed. Each frame is stamped with the wall clock and the
// CPU time the game's main thread had used by then, so a frame's cost is the difference to the
// frame before.
//
// Not: which pixels changed, nor frames of other windows. Uses a display connection of its own
// on a thread of its own; DISPLAY names the server.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hostile_gl {

using Clock = std::chrono::steady_clock;

struct FramesSince {
    int frames = 0;
    // The longest time between two frames (or from the last frame to now), wall and the main
    // thread's CPU, seconds.
    double longest_wall = 0.0;
    double longest_cpu = 0.0;
    double median_cpu = 0.0;
    int over_250ms_cpu = 0; // frames that took more than 250 ms of CPU
};

class FrameWatch {
public:
    // Watches window `window` (an X id as xdotool prints it) of process `pid`; none when the
    // display, the extension or the window cannot be had.
    static std::unique_ptr<FrameWatch> start(const std::string& window, pid_t pid);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Frames seen so far: a mark for `since`.
    std::size_t count() const;
    // The frames after the first `mark`, measured from the frame `mark` (or from the call that
    // took the mark, when none had come yet).
    FramesSince since(std::size_t mark) const;

private:
    struct Frame {
        Clock::time_point at;
        double cpu = 0.0;
    };
    FrameWatch() = default;
    void run();

    void* display_ = nullptr;
    unsigned long damage_ = 0;
    int event_base_ = 0;
    pid_t pid_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<Frame> frames_;
    std::thread thread_;
};

} // namespace hostile_gl
