#include "engine/app/task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

thread_local bool in_job = false;

} // namespace

struct TaskPool::Shared {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    Job job;                              // guarded by mutex
    std::uint64_t generation = 0;         // guarded by mutex; bumped per job
    std::atomic<std::uint64_t> posted{0}; // generation, readable without the lock
    std::atomic<std::size_t> next{0};     // next chunk to claim
    std::atomic<std::size_t> done{0};     // chunks finished
    std::size_t busy = 0;                 // guarded by mutex: workers holding a job
    bool stop = false;                    // guarded by mutex

    // Claims and runs chunks of `j` until none are left.
    void work_on(const Job& j) {
        const bool outer = in_job;
        in_job = true;
        for (;;) {
            const std::size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= j.chunks) break;
            const std::size_t begin = chunk * j.grain;
            j.invoke(j.ctx, begin, std::min(begin + j.grain, j.count));
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == j.chunks) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
        in_job = outer;
    }

    void worker() {
        std::uint64_t seen = 0;
        for (;;) {
            // The loops of one frame follow each other closely: look out for the next job a
            // little while before going to sleep.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (posted.load(std::memory_order_acquire) == seen &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            Job j;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop || generation != seen; });
                if (stop) return;
                seen = generation;
                j = job;
                ++busy;
            }
            work_on(j);
            std::lock_guard lock(mutex);
            if (--busy == 0) finished.notify_all();
        }
    }

    ~Shared() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
};

std::size_t TaskPool::default_workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min<std::size_t>(cores - 1, 7) : 0;
}

TaskPool::TaskPool(std::size_t workers) : workers_(workers) {}
TaskPool::~TaskPool() = default;
TaskPool::TaskPool(TaskPool&&) noexcept = default;
TaskPool& TaskPool::operator=(TaskPool&&) noexcept = default;

bool TaskPool::inside_job() {
    return in_job;
}

void TaskPool::run(const Job& j) {
    if (!shared_) {
        shared_ = std::make_unique<Shared>();
        Shared* s = shared_.get();
        for (std::size_t i = 0; i < workers_; ++i)
            s->threads.emplace_back([s] { s->worker(); });
    }
    Shared& s = *shared_;
    {
        std::unique_lock lock(s.mutex);
        // A worker that woke for the previous job may still hold its copy: let it go first.
        s.finished.wait(lock, [&] { return s.busy == 0; });
        s.job = j;
        s.next.store(0, std::memory_order_relaxed);
        s.done.store(0, std::memory_order_relaxed);
        ++s.generation;
        s.posted.store(s.generation, std::memory_order_release);
    }
    s.wake.notify_all();
    s.work_on(j);
    // Other threads may still run their last chunks: spin a little, then sleep.
    for (int i = 0; i < 256; ++i) {
        if (s.done.load(std::memory_order_acquire) == j.chunks) return;
        std::this_thread::yield();
    }
    std::unique_lock lock(s.mutex);
    s.finished.wait(lock, [&] { return s.done.load(std::memory_order_acquire) == j.chunks; });
}

} // namespace engine
