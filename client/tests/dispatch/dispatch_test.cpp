/*
 * Feeds server messages and connection errors through dispatch_messages and checks what each
 * leaves behind. A Fixture holds the connection and the targets; its run() appends messages to the
 * inbox and dispatches them for a given current state. Results show in two places: the targets
 * (session, world, player, chat, effects) keep their contents from one run() to the next, while
 * the returned outcome carries the requested state and the change flags of that run alone. Tests
 * that call run() twice on one fixture rely on this difference.
 */
#include "dispatch/dispatch.hpp"
#include "dispatch_fixture.hpp"

#include "bounds/shown_text.hpp"

#include <gtest/gtest.h>

namespace client::dispatch {
namespace {

using shared::proto::CharacterSummary;
using shared::proto::ChatEntry;
using shared::proto::ServerMessage;
using state::AppState;

// A pending connection error is handled before the inbox and ends that run: the queued ConnectOk
// stays where it is and is applied by the following run. The error changes only the notice, the
// text focus and the requested state; world and player data are left as they were.
TEST(DispatchError, TakesTheTextAndLeavesTheInboxForLater) {
    struct Case {
        AppState state;
        std::optional<AppState> next;
    };
    // Intro and JoinServer stay where they are on an error; the other states listed are sent back
    // to JoinServer.
    const Case cases[] = {
        {AppState::Intro, std::nullopt},
        {AppState::JoinServer, std::nullopt},
        {AppState::Login, AppState::JoinServer},
        {AppState::Characters, AppState::JoinServer},
        {AppState::Settings, AppState::JoinServer},
        {AppState::Game, AppState::JoinServer},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Both flags are set beforehand so that the checks below can tell untouched data from data
        // that was reset.
        f.world.loaded = true;
        f.player.dirty = true;
        f.net.error = "connection timed out";
        const auto out = f.run(c.state, {{ServerMessage::ConnectOk{}}});
        EXPECT_EQ(out.next_state, c.next) << state::name_of(c.state);
        EXPECT_TRUE(out.clear_text_focus);
        EXPECT_EQ(f.session.notice, "Disconnected: connection timed out");
        // The error is consumed when it is reported. Left in place, it would stop the next run as
        // well and the inbox would not be reached.
        EXPECT_FALSE(f.net.error.has_value());
        EXPECT_EQ(f.net.inbox.size(), 1u);
        EXPECT_TRUE(f.world.loaded);
        EXPECT_TRUE(f.player.dirty);

        // Nothing new is queued, so the "Connected." notice can only come from the message left
        // over from the first run.
        const auto next = f.run(c.state, {});
        EXPECT_EQ(f.session.notice, "Connected.");
        EXPECT_TRUE(f.net.inbox.empty());
        EXPECT_FALSE(next.clear_text_focus);
    }
}

// Three outcomes are told apart by starting from the notice "before": a message may set a text,
// clear it to an empty string, or leave "before" standing. Failures show the text they carry.
TEST(DispatchMessages, NoticesFollowTheTable) {
    struct Case {
        ServerMessage message;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {{ServerMessage::ConnectOk{}}, "Connected."},
        {{ServerMessage::ConnectFail{"full"}}, "full"},
        {{ServerMessage::LoginFail{"a"}}, "a"},
        {{ServerMessage::CreateAccountFail{"b"}}, "b"},
        {{ServerMessage::CreateCharacterFail{"c"}}, "c"},
        {{ServerMessage::SelectCharacterFail{"d"}}, "d"},
        {{ServerMessage::DeleteCharacterFail{"e"}}, "e"},
        {{ServerMessage::DeleteCharacterOk{}}, "Character deleted"},
        {{ServerMessage::CreateCharacterOk{}}, ""},
        {{ServerMessage::LoginOk{}}, ""},
        {{ServerMessage::SelectCharacterOk{}}, "before"},
        {{ServerMessage::CharacterList{}}, "before"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.session.notice = "before";
        f.run(AppState::Intro, {c.message});
        // The variant index names the message of the failing row, since the rows share one check.
        EXPECT_EQ(f.session.notice, c.notice) << c.message.value.index();
    }
}

// The same message asks for a different state, or none, depending on where the client is. LoginOk
// leads from Login to Characters, but when Characters is already current it requests nothing.
TEST(DispatchMessages, StateRequestsDependOnTheCurrentState) {
    struct Case {
        ServerMessage message;
        AppState current;
        std::optional<AppState> next;
    };
    const std::vector<Case> cases = {
        {{ServerMessage::LoginOk{}}, AppState::Login, AppState::Characters},
        {{ServerMessage::CreateAccountOk{}}, AppState::Login, AppState::Characters},
        {{ServerMessage::LoginOk{}}, AppState::Characters, std::nullopt},
        {{ServerMessage::CreateCharacterOk{}}, AppState::CreateCharacter, AppState::Characters},
        {{ServerMessage::CreateCharacterOk{}}, AppState::Characters, std::nullopt},
        {{ServerMessage::SelectCharacterOk{}}, AppState::Characters, AppState::Game},
        {{ServerMessage::SelectCharacterOk{}}, AppState::Login, std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.run(c.current, {c.message}).next_state, c.next)
            << c.message.value.index() << " in " << state::name_of(c.current);
    }
}

// The version counts lists received, not changes of content: the same list arrives twice in one
// run and the version ends at 2.
TEST(DispatchMessages, ListsRaiseTheVersionEveryTime) {
    Fixture f;
    const std::vector<CharacterSummary> list = {{"Bo", "Warrior", 7}};
    const auto out = f.run(AppState::Login,
                           {{ServerMessage::LoginOk{list}}, {ServerMessage::CharacterList{list}}});
    EXPECT_EQ(f.session.list_version, 2u);
    EXPECT_EQ(f.session.characters, list);
    // The CharacterList that follows LoginOk asks for no state and does not wipe the request
    // already made.
    EXPECT_EQ(out.next_state, AppState::Characters);
    EXPECT_TRUE(out.session_changed);
}

// The log is full with texts "0" to "99", so one more line pushes out "0" and leaves "1" at the
// front.
TEST(DispatchMessages, ChatKeepsTheNewestHundred) {
    Fixture f;
    for (int i = 0; i < 100; ++i)
        f.chat.entries.push_back({"s", std::to_string(i), i});
    f.run(AppState::Game, {{ServerMessage::Chat{"me", "new", 7}}});
    ASSERT_EQ(f.chat.entries.size(), 100u);
    EXPECT_EQ(f.chat.entries.front().text, "1");
    EXPECT_EQ(f.chat.entries.back(), (ChatEntry{"me", "new", 7}));

    // A refused purchase is told in the chat log, as a line from [SERVER] with time 0.
    f.run(AppState::Game, {{ServerMessage::BuyItemFail{"Not enough gold"}}});
    EXPECT_EQ(f.chat.entries.back(), (ChatEntry{"[SERVER]", "Not enough gold", 0}));
}

TEST(DispatchMessages, WorldStateReplacesSnapshotAndChatLog) {
    Fixture f;
    f.chat.entries.push_back({"old", "line", 1});
    ServerMessage::WorldState ws;
    ws.data.chat_log = {{"a", "b", 2}};
    ws.data.npcs["v"].name = "Vendor";
    // ws is copied into the inbox, so it can still be compared with the stored snapshot
    // afterwards.
    const auto out = f.run(AppState::Characters, {{ws}});
    EXPECT_TRUE(f.world.loaded);
    EXPECT_EQ(f.world.snapshot, ws.data);
    EXPECT_EQ(f.chat.entries, ws.data.chat_log);
    EXPECT_TRUE(out.world_changed);
    EXPECT_TRUE(out.chat_changed);
    // A snapshot alone does not enter the game; from Characters it is SelectCharacterOk that
    // requests that state.
    EXPECT_FALSE(out.next_state.has_value());
}

// An empty chat log in a snapshot counts as the new log, not as "no change", so the old line must
// go.
TEST(DispatchMessages, SnapshotWithoutChatEmptiesTheLog) {
    Fixture f;
    f.chat.entries.push_back({"old", "line", 1});
    f.run(AppState::Game, {{ServerMessage::WorldState{}}});
    EXPECT_TRUE(f.chat.entries.empty());
}

// One inbox carries four messages: player data goes to its own target, and the other three become
// effects in the order they arrived.
TEST(DispatchMessages, PlayerDataAndEffects) {
    Fixture f;
    ServerMessage::PlayerData pd;
    pd.inventory = shared::inventory::Inventory::create(4, 2);
    pd.equipment["MainHand"] = "Sword";
    pd.stats.strength = 5;
    ServerMessage::Attack attack{shared::proto::TargetType::Mob,
                                 "42",
                                 shared::proto::TargetType::Player,
                                 "a:b",
                                 7,
                                 "sword",
                                 {1, 2},
                                 {3, 4}};
    const auto out = f.run(
        AppState::Game, {{pd},
                         {attack},
                         {ServerMessage::Heal{shared::proto::TargetType::Player, "a:b", 5, {1, 1}}},
                         {ServerMessage::Xp{25, {2, 2}}}});
    EXPECT_TRUE(f.player.dirty);
    EXPECT_EQ(f.player.inventory, pd.inventory);
    EXPECT_EQ(f.player.equipment, pd.equipment);
    EXPECT_EQ(f.player.stats, pd.stats);
    EXPECT_TRUE(out.player_changed);
    // The effect for an attack keeps the attacker's id and type, both positions and the damage,
    // and drops the target's id and type. Heal and Xp put the position before the amount, and Heal
    // no longer names its target.
    const std::vector<effects::FxEvent> expected = {
        {effects::FxEvent::Attack{"42", {1, 2}, {3, 4}, 7, shared::proto::TargetType::Mob}},
        {effects::FxEvent::Heal{{1, 1}, 5}},
        {effects::FxEvent::Xp{{2, 2}, 25}},
    };
    EXPECT_EQ(f.fx, expected);
}

} // namespace
} // namespace client::dispatch

namespace client::dispatch {
namespace {

TEST(DispatchBounds, KeptChatLogIsBoundedWhateverFillsIt) {
    Fixture f;
    // A snapshot with more lines than are kept: the newest hundred, in order.
    ServerMessage::WorldState ws;
    for (int i = 0; i < 150; ++i)
        ws.data.chat_log.push_back({"s", std::to_string(i), i});
    const auto out = f.run(AppState::Game, {{ws}});
    ASSERT_EQ(f.chat.entries.size(), ui::hud::chat_log_limit);
    // 150 lines less the limit of 100 drops "0" to "49", so "50" comes first.
    EXPECT_EQ(f.chat.entries.front().text, "50");
    EXPECT_EQ(f.chat.entries.back().text, "149");
    EXPECT_TRUE(out.chat_lines_dropped);
    EXPECT_EQ(f.world.snapshot, ws.data) << "the snapshot itself is kept whole";

    // Refusals append like chat lines and never grow the log past the bound either.
    std::vector<ServerMessage> refusals(300, ServerMessage{ServerMessage::BuyItemFail{"no"}});
    // The log is already full from the snapshot, so each of the 300 refusals has to push out an
    // older line.
    f.run(AppState::Game, std::move(refusals));
    EXPECT_EQ(f.chat.entries.size(), ui::hud::chat_log_limit);
    EXPECT_EQ(f.chat.entries.back(), (ChatEntry{"[SERVER]", "no", 0}));
}

TEST(DispatchBounds, LongTextsAreKeptAsShownInTheLogAndWholeElsewhere) {
    Fixture f;
    const std::string huge(bounds::max_shown_chars + 5000, 'x');
    const auto out =
        f.run(AppState::Characters, {{ServerMessage::Chat{huge, huge, 1}},
                                     {ServerMessage::CharacterList{{{huge, "Warrior", 1}}}}});
    // The flag reports that this run met an overlong text.
    EXPECT_TRUE(out.long_text);
    ASSERT_EQ(f.chat.entries.size(), 1u);
    EXPECT_EQ(f.chat.entries[0].text, bounds::shown_text(huge));
    EXPECT_EQ(f.chat.entries[0].sender, bounds::shown_name(huge));
    // A name is sent back when the character is played, so the list keeps it whole.
    EXPECT_EQ(f.session.characters.at(0).name, huge);

    // An ordinary short line raises neither flag; a fresh fixture keeps the earlier long texts out
    // of the check.
    Fixture g;
    const auto quiet = g.run(AppState::Game, {{ServerMessage::Chat{"Ann", "hi", 1}}});
    EXPECT_FALSE(quiet.long_text);
    EXPECT_FALSE(quiet.chat_lines_dropped);
}

} // namespace
} // namespace client::dispatch
