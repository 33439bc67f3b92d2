#pragma once
// The framework's worker pool: splits one system's embarrassingly parallel loop over a few
// threads. Systems themselves still run one at a time; inside a system, `parallel_for` hands
// chunks of an index range to the pool and returns when every chunk is done.
//
// What it does: runs fn(begin, end) over [0, count) in chunks of `grain` indices, on the
// calling thread and the workers at once; the caller always works too, so a busy machine only
// slows it down. Results stay deterministic as long as each chunk writes only its own data.
// What it does not: order chunks, return values, or nest (a parallel_for inside a chunk runs
// serially). Workers start on the first parallel call and sleep while there is nothing to do.
//
//   parallel_for(world, models.size(), 16, [&](std::size_t begin, std::size_t end) {
//       for (std::size_t i = begin; i < end; ++i) pose(models[i]);
//   });
//
// App inserts one TaskPool resource; a World without one (tests) runs every loop serially.

#include "engine/ecs/world.hpp"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

/// A small fixed set of worker threads for parallel loops.
class TaskPool {
public:
    /// Workers beside the calling thread: one less than the cores, at most 7.
    static std::size_t default_workers();

    explicit TaskPool(std::size_t workers = default_workers());
    ~TaskPool();
    TaskPool(TaskPool&&) noexcept;
    TaskPool& operator=(TaskPool&&) noexcept;

    /// Threads that work on a loop: the workers and the caller.
    std::size_t threads() const { return workers_ + 1; }

    /// Wakes the workers ahead of a loop that follows shortly, so that they are up when it
    /// starts (waking takes tens of microseconds); they sleep again if none comes.
    void wake();

    /// Calls fn(begin, end) for consecutive chunks of at most `grain` indices covering
    /// [0, count); returns once all are done.
    template <class F>
    void for_each_chunk(std::size_t count, std::size_t grain, F&& fn) {
        if (count == 0) return;
        if (grain == 0) grain = 1;
        const std::size_t chunks = (count + grain - 1) / grain;
        using Fn = std::remove_reference_t<F>;
        auto invoke = [](void* ctx, std::size_t begin, std::size_t end) {
            (*static_cast<Fn*>(ctx))(begin, end);
        };
        if (chunks == 1 || workers_ == 0 || inside_job()) {
            for (std::size_t b = 0; b < count; b += grain)
                fn(b, b + grain < count ? b + grain : count);
            return;
        }
        run({invoke, const_cast<void*>(static_cast<const void*>(&fn)), count, grain, chunks});
    }

private:
    struct Job {
        void (*invoke)(void*, std::size_t, std::size_t) = nullptr;
        void* ctx = nullptr;
        std::size_t count = 0;
        std::size_t grain = 1;
        std::size_t chunks = 0;
    };
    struct Loop;   // one loop's chunks, in task_pool.cpp
    struct Shared; // threads and their hand-over, in task_pool.cpp

    static bool inside_job();
    void start();
    void run(const Job& job);

    std::size_t workers_;
    std::unique_ptr<Shared> shared_;
};

/// Wakes the world's TaskPool ahead of a parallel_for that follows shortly; nothing without one.
inline void wake_workers(World& world) {
    if (auto* pool = world.try_resource_mut_unmarked<TaskPool>()) pool->wake();
}

/// Runs fn(begin, end) over [0, count) in chunks of `grain` on the world's TaskPool, or
/// serially in one call when the world has none.
template <class F>
void parallel_for(World& world, std::size_t count, std::size_t grain, F&& fn) {
    if (count == 0) return;
    if (auto* pool = world.try_resource_mut_unmarked<TaskPool>()) {
        pool->for_each_chunk(count, grain, fn);
        return;
    }
    fn(std::size_t{0}, count);
}

} // namespace engine
