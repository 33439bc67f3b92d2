/*
 * Reports heap use and CPU time from whichever source the build offers, chosen by the
 * preprocessor, with an empty result or the wall clock as the fallback.
 */
#include "devserver/heap_probe.hpp"

#include <chrono>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested because a compiler without __has_feature could not parse the call in
// a joined condition.
#define BRIMLOW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRIMLOW_ASAN 1
#endif

#if defined(BRIMLOW_ASAN)
// The sanitizer runtime's own count (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <time.h>
#endif

namespace devserver {

std::optional<std::size_t> heap_in_use() {
#if defined(BRIMLOW_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    // Adds the bytes in mmapped blocks, which the first field does not count.
    return m.uordblks + m.hblkhd;
#else
    return std::nullopt;
#endif
}

double thread_cpu_seconds() {
#if defined(__unix__)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
    // The steady clock has an arbitrary start, so only the difference between two readings is
    // meaningful.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace devserver
