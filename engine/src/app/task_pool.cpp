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

// One loop handed to the pool. Each loop gets its own state, so a worker that wakes late still
// holds the state of the loop it woke for: it finds no chunk left there and touches nothing else.
struct TaskPool::Loop {
    Job job;
    std::atomic<std::size_t> next{0}; // next chunk to claim
    std::atomic<std::size_t> done{0}; // chunks finished
};

struct TaskPool::Shared {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::shared_ptr<Loop> current;        // guarded by mutex
    std::uint64_t generation = 0;         // guarded by mutex; bumped per loop
    std::atomic<std::uint64_t> posted{0}; // generation, readable without the lock
    bool stop = false;                    // guarded by mutex

    // Hands `loop` to the workers; without one it only wakes them.
    void post(std::shared_ptr<Loop> loop) {
        {
            std::lock_guard lock(mutex);
            current = std::move(loop);
            ++generation;
            posted.store(generation, std::memory_order_release);
        }
        wake.notify_all();
    }

    // Claims and runs chunks of `loop` until none are left.
    void work_on(Loop& loop) {
        const bool outer = in_job;
        in_job = true;
        const Job& j = loop.job;
        for (;;) {
            const std::size_t chunk = loop.next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= j.chunks) break;
            const std::size_t begin = chunk * j.grain;
            j.invoke(j.ctx, begin, std::min(begin + j.grain, j.count));
            if (loop.done.fetch_add(1, std::memory_order_acq_rel) + 1 == j.chunks) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
        in_job = outer;
    }

    void worker() {
        std::uint64_t seen = 0;
        bool woken_early = false;
        for (;;) {
            // The loops of one frame follow each other closely: look out for the next one a
            // little while before going to sleep; longer when woken ahead of a loop.
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(woken_early ? 300 : 20);
            while (posted.load(std::memory_order_acquire) == seen &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::shared_ptr<Loop> loop;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop || generation != seen; });
                if (stop) return;
                seen = generation;
                loop = current;
            }
            woken_early = !loop;
            if (loop) work_on(*loop);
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

void TaskPool::start() {
    if (shared_) return;
    shared_ = std::make_unique<Shared>();
    Shared* s = shared_.get();
    for (std::size_t i = 0; i < workers_; ++i)
        s->threads.emplace_back([s] { s->worker(); });
}

void TaskPool::wake() {
    if (workers_ == 0 || inside_job()) return;
    start();
    shared_->post(nullptr);
}

void TaskPool::run(const Job& j) {
    start();
    Shared& s = *shared_;
    auto loop = std::make_shared<Loop>();
    loop->job = j;
    s.post(loop);
    s.work_on(*loop);
    // Other threads may still run their last chunks: spin a little, then sleep.
    for (int i = 0; i < 256; ++i) {
        if (loop->done.load(std::memory_order_acquire) == j.chunks) break;
        std::this_thread::yield();
    }
    std::unique_lock lock(s.mutex);
    s.finished.wait(lock, [&] { return loop->done.load(std::memory_order_acquire) == j.chunks; });
    // The loop's lambda dies with this call: drop the hand-over so no late worker finds it.
    if (s.current == loop) s.current.reset();
}

} // namespace engine
