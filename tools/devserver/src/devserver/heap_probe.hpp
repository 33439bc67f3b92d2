#pragma once
// Heap in use, as the allocator itself counts it: glibc's mallinfo2 (small and mmapped chunks)
// or, under AddressSanitizer, the sanitizer allocator's own count. None where neither exists
// (other C libraries, MinGW): callers skip what they would have checked.

#include <cstddef>
#include <optional>

namespace devserver {

std::optional<std::size_t> heap_in_use();

// CPU seconds the calling thread has used; wall seconds where the platform has no thread clock.
double thread_cpu_seconds();

} // namespace devserver
