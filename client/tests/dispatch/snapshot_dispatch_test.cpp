// Snapshot after snapshot through one connection, as a game session receives them: the
// dispatcher hands each applied snapshot back to the connection for the next decode, so what
// one snapshot leaves behind must never show in the next.
#include "dispatch/dispatch.hpp"
#include "dispatch_fixture.hpp"

#include "bounds/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace client::dispatch {
namespace {

using shared::proto::ChatEntry;
using shared::proto::ServerMessage;
using state::AppState;

// Snapshots in a row: each replaces the snapshot and the log whole, whatever the log and the
// handed-back message held before (longer and shorter logs, long lines cut only in the log).
TEST(DispatchMessages, SnapshotsInARowEachReplaceSnapshotAndLog) {
    const std::string huge(bounds::max_shown_chars + 50, 'y');
    const std::vector<std::vector<ChatEntry>> logs = {
        {{"a", "1", 1}, {"b", huge, 2}, {"c", "3", 3}},
        {{"d", "4", 4}},
        {},
        {{huge, "5", 5}, {"e", "6", 6}},
        {{"f", "7", 7}, {"g", "8", 8}, {"h", "9", 9}, {"i", "10", 10}},
    };
    Fixture f;
    int n = 0;
    for (const auto& log : logs) {
        ServerMessage::WorldState ws;
        ws.data.chat_log = log;
        ws.data.mobs[static_cast<std::uint32_t>(n)].name = "m" + std::to_string(n);
        f.run(AppState::Game, {{ws}});
        EXPECT_EQ(f.world.snapshot, ws.data) << "snapshot " << n;
        std::vector<ChatEntry> shown = log;
        for (auto& e : shown) {
            e.sender = bounds::shown_name(e.sender);
            e.text = bounds::shown_text(e.text);
        }
        EXPECT_EQ(f.chat.entries, shown) << "snapshot " << n;
        EXPECT_LE(f.net.spares.size(), 1u) << "handed-back snapshots do not pile up";
        ++n;
    }
}

} // namespace
} // namespace client::dispatch
