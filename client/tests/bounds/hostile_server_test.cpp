// The hostile-server table: each case is sent to the whole client (headless, real NetClient,
// loopback TCP). The client must go on updating frames, apply what follows the burst (or, for
// a frame over the cap, drop the connection with its notice), and keep the growth of the heap
// in use, as the allocator counts it, within the case's documented bound.

#include "devserver/heap_probe.hpp"
#include "devserver/hostile_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace client::bounds {
namespace {

class HostileServer : public ::testing::TestWithParam<std::string> {};

const devserver::HostileCase& case_named(const std::string& name) {
    for (const auto& c : devserver::hostile_cases())
        if (c.name == name) return c;
    throw std::runtime_error("no case " + name);
}

TEST_P(HostileServer, KeepsDrawingWithBoundedMemory) {
    const devserver::HostileCase& c = case_named(GetParam());
    const devserver::HostileRunConfig config{.asset_root = BRIMLOW_TEST_ASSET_DIR,
                                             .deadline = std::chrono::seconds(90)};
    const devserver::HostileOutcome o = devserver::run_hostile_case(c, config);
    ASSERT_TRUE(o.reached_screen) << c.what;

    // Frames went on: the marker behind the burst was applied, or the frame cap ended the
    // connection at once; then the settling frames ran.
    if (o.marker_applied) {
        EXPECT_TRUE(o.connection_kept) << c.what;
    } else {
        EXPECT_EQ(o.notice, "Disconnected: Frame too large") << c.what;
    }
    EXPECT_GT(o.frames, config.settle_frames) << c.what;

    if (!o.peak_heap_growth) GTEST_SKIP() << "no allocator statistics on this platform";
    EXPECT_LE(*o.peak_heap_growth, static_cast<std::int64_t>(c.heap_bound))
        << c.what << ": the heap grew by " << *o.peak_heap_growth << " bytes";
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& c : devserver::hostile_cases())
        names.emplace_back(c.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServer, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace client::bounds
