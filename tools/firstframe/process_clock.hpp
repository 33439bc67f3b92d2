#pragma once
// Clocks for start-up measurements: the boot clock now, when this process started on it, and
// the one report line both first-frame tools print, so their figures compare.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace firstframe {

// Seconds since boot on the boot clock.
inline double boot_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This process's start, in seconds since boot (clock-tick resolution); negative if unknown.
inline double process_start_seconds() {
    std::ifstream f("/proc/self/stat");
    std::string line;
    if (!std::getline(f, line)) return -1.0;
    // The command name may hold spaces; fields resume after its closing parenthesis.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Field 22 (starttime) is the 20th after the name.
    for (int i = 0; i < 20 && rest >> field; ++i) {
    }
    if (!rest) return -1.0;
    return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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
