// A character list longer than the screen: rows only for what fits, the buttons still on it.

#include "engine/app/state.hpp"
#include "engine/ui/components.hpp"
#include "state/app_state.hpp"
#include "state/session.hpp"
#include "support/client_harness.hpp"
#include "support/temp_dir.hpp"
#include "ui/screens/characters.hpp"

#include <gtest/gtest.h>

namespace client::ui::screens::characters {
namespace {

// The two larger heights differ by 360 pixels and eight rows, so the count follows the height and
// is no fixed page size. At 100 the result is still one row: a very short window does not end up
// with an empty list.
TEST(CharacterRows, FollowTheWindowHeight) {
    EXPECT_EQ(rows_that_fit(1080.0f), 18u);
    EXPECT_EQ(rows_that_fit(720.0f), 10u);
    EXPECT_EQ(rows_that_fit(100.0f), 1u);
}

TEST(CharacterRows, ALongListShowsTheRowsThatFitAndKeepsTheButtonsOnScreen) {
    client::testing::TempDir dir;
    client::testing::ClientHarness h(dir.path());
    auto& session = h.world().resource_mut<state::Session>();
    for (int i = 0; i < 5000; ++i)
        session.characters.push_back({"Hero" + std::to_string(i), "Warrior", 1});
    // The list is filled directly here, not by the dispatcher, which raises this version with each
    // list it stores, so the test raises it by hand.
    session.list_version += 1;
    h.world().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Characters);
    h.step(3);

    std::size_t rows = 0;
    for (auto [row] : h.world().query<const CharacterRow>()) {
        (void)row;
        ++rows;
    }
    // Of the 5000 characters only 18 become row entities, the count for a height of 1080.
    EXPECT_EQ(rows, rows_that_fit(1080.0f));
    ASSERT_TRUE(h.find_text("Hero0  [Warrior]  Lv 1"));
    const auto back = h.clickable("Back");
    ASSERT_TRUE(back);
    const auto* rect = h.world().get<engine::ui::ComputedNode>(*back);
    ASSERT_TRUE(rect);
    EXPECT_GT(rect->rect.y, 0.0f);
    EXPECT_LE(rect->rect.y + rect->rect.h, 1080.0f) << "the buttons stay on the screen";
}

} // namespace
} // namespace client::ui::screens::characters
