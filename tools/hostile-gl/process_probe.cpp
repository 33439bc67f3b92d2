/*
 * Reads a process's memory and main-thread CPU time from its text files under /proc, opened afresh
 * on each call.
 */
#include "process_probe.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace hostile_gl {

std::optional<Resident> resident(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident r;
    bool rss = false, hwm = false;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (!(fields >> key >> kib)) continue;
        if (key == "VmRSS:") r.now = kib * 1024, rss = true;
        if (key == "VmHWM:") r.peak = kib * 1024, hwm = true;
    }
    // An exited process that is not yet reaped still has a status file but no Vm lines, so both
    // must have been seen.
    if (!rss || !hwm) return std::nullopt;
    return r;
}

std::optional<double> main_thread_cpu(pid_t pid) {
    const std::string p = std::to_string(pid);
    std::ifstream stat("/proc/" + p + "/task/" + p + "/schedstat");
    std::uint64_t ns = 0;
    // The first field is time on the CPU in nanoseconds: 1500000000 gives 1.5 s.
    if (!(stat >> ns)) return std::nullopt;
    return static_cast<double>(ns) * 1e-9;
}

} // namespace hostile_gl
