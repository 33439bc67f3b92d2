#pragma once
// What /proc tells about another process on this machine (Linux): its resident memory now and
// at its peak, and the CPU time its main thread has used.

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace hostile_gl {

struct Resident {
    std::uint64_t now = 0;  // VmRSS, bytes
    std::uint64_t peak = 0; // VmHWM, bytes
};

// None once the process is gone.
std::optional<Resident> resident(pid_t pid);

// CPU seconds the process's main thread has run (its schedstat, nanosecond counts); none once
// the process is gone.
std::optional<double> main_thread_cpu(pid_t pid);

} // namespace hostile_gl
