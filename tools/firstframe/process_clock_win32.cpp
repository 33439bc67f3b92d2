/*
 * Reads the current system time and this process's creation time as FILETIMEs and converts both to
 * seconds, so that one can be subtracted from the other.
 */
#include "process_clock.hpp"

#include <windows.h>

namespace firstframe {
namespace {

double filetime_seconds(const FILETIME& t) {
    const ULONGLONG ticks = (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<double>(ticks) * 1e-7; // 100 ns ticks
}

} // namespace

double boot_seconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return filetime_seconds(now);
}

double process_start_seconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    // The negative result makes print_first_frame leave out the process-start figure.
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1.0;
    return filetime_seconds(created);
}

} // namespace firstframe
