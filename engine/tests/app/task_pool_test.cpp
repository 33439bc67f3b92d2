// The worker pool: every index of a loop is visited exactly once, whatever the pool, the grain or
// the nesting; a world without a pool runs the loop on the caller.

#include "engine/app/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(TaskPool, EveryIndexOnceForAnyPoolCountAndGrain) {
    struct Case {
        std::size_t count, grain;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {7, 3}, {7, 0}, {1000, 16}, {100000, 999}};
    for (std::size_t workers : {0u, 1u, 3u, 7u}) {
        TaskPool pool(workers);
        for (const Case& c : cases) {
            std::vector<int> visits(c.count, 0);
            std::atomic<std::size_t> calls{0};
            pool.for_each_chunk(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
                ASSERT_LT(begin, end);
                ASSERT_LE(end, c.count);
                ASSERT_LE(end - begin, c.grain == 0 ? 1 : c.grain);
                for (std::size_t i = begin; i < end; ++i)
                    ++visits[i]; // each index belongs to one chunk: no two threads meet here
                ++calls;
            });
            for (std::size_t i = 0; i < c.count; ++i)
                ASSERT_EQ(visits[i], 1) << workers << " workers, index " << i;
            const std::size_t grain = c.grain == 0 ? 1 : c.grain;
            EXPECT_EQ(calls.load(), (c.count + grain - 1) / grain);
        }
    }
}

TEST(TaskPool, NestedLoopsRunOnTheThreadThatAsks) {
    TaskPool pool(3);
    std::vector<int> visits(64 * 64, 0);
    pool.for_each_chunk(64, 1, [&](std::size_t outer, std::size_t) {
        const auto thread = std::this_thread::get_id();
        pool.for_each_chunk(64, 4, [&](std::size_t begin, std::size_t end) {
            EXPECT_EQ(std::this_thread::get_id(), thread);
            for (std::size_t i = begin; i < end; ++i)
                ++visits[outer * 64 + i];
        });
    });
    for (int v : visits)
        ASSERT_EQ(v, 1);
}

TEST(TaskPool, ManyShortLoopsInARow) {
    // Workers waking late for one loop, or woken ahead of one (every third round, sometimes
    // twice), must not disturb the next.
    TaskPool pool(7);
    std::vector<std::uint64_t> sums(2000, 0);
    for (std::size_t round = 0; round < sums.size(); ++round) {
        if (round % 3 == 0) pool.wake();
        if (round % 7 == 0) pool.wake();
        std::vector<std::uint64_t> part(8, 0);
        pool.for_each_chunk(8 * 50, 50, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                part[begin / 50] += i + round;
        });
        for (std::uint64_t p : part)
            sums[round] += p;
        ASSERT_EQ(sums[round], 399u * 400u / 2u + 400u * round) << round;
    }
    TaskPool moved(std::move(pool));
    int visits = 0;
    moved.for_each_chunk(1, 1, [&](std::size_t, std::size_t) { ++visits; });
    EXPECT_EQ(visits, 1);
    // Woken for a loop that never comes: the workers go back to sleep and the pool still ends.
    moved.wake();
    TaskPool fresh(3);
    fresh.wake();
}

TEST(TaskPool, AWorldWithoutAPoolRunsTheLoopInOneCall) {
    World world;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    parallel_for(world, 100, 7, [&](std::size_t b, std::size_t e) { calls.emplace_back(b, e); });
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 100}}));
    world.insert_resource(TaskPool(0));
    calls.clear();
    parallel_for(world, 10, 4, [&](std::size_t b, std::size_t e) { calls.emplace_back(b, e); });
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}, {4, 8}, {8, 10}}));
}

} // namespace
} // namespace engine
