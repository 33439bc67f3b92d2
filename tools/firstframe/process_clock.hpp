#pragma once
// Clocks for start-up measurements: the boot clock now, when this process started on it, and
// the one report line both first-frame tools print, so their figures compare.

#include <chrono>
#include <cstdio>

namespace firstframe {

// Seconds on a clock on which process_start_seconds() is given (Linux: the boot clock; Windows:
// the system time).
double boot_seconds();

// This process's start, in seconds on the same clock (Linux: clock-tick resolution); negative if
// unknown.
double process_start_seconds();

// Prints "`what`: N ms after main()" and, when `process_started` is known, the time since then.
inline void print_first_frame(const char* what, std::chrono::steady_clock::time_point main_start,
                              double process_started) {
    const double now = boot_seconds();
    const double from_main =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - main_start).count();
    std::printf("%s: %.1f ms after main()", what, from_main * 1e3);
    if (process_started >= 0.0)
        std::printf(", %.0f ms after process start", (now - process_started) * 1e3);
    std::printf("\n");
}

} // namespace firstframe
