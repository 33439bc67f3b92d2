/*
 * Tests the chat bar and the log panel with simulated keys and a loopback server. Enter opens the
 * bar, which then takes the keyboard and the text focus; Enter on a written line sends it and
 * keeps the bar open, while Enter on an empty line, or Escape, closes it and gives the keyboard
 * back. Sent lines do not appear in the log by themselves, since the panel shows the entries of
 * the ChatLog resource. Input queued directly takes effect only at the next explicit step.
 */
#include "ui/hud/chat.hpp"

#include "engine/platform/key_code.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/widgets/components.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud::chat {
namespace {

using engine::KeyCode;
using engine::ui::Display;
using shared::proto::ChatEntry;
using shared::proto::ClientMessage;

TEST(ChatLogText, NewestTwentyNewestFirst) {
    std::vector<ChatEntry> log;
    EXPECT_EQ(chat_log_text(log), "");
    for (int i = 1; i <= 25; ++i)
        log.push_back({"p" + std::to_string(i), "line " + std::to_string(i), i});
    // Of 25 entries the last 20 remain, 25 down to 6, joined by 19 line breaks with none at the
    // end.
    const std::string text = chat_log_text(log);
    EXPECT_EQ(text.substr(0, text.find('\n')), "p25: line 25");
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "p6: line 6");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);
    EXPECT_EQ(chat_log_text(std::span(log).first(1)), "p1: line 1");
}

// The chat nodes of the HUD tree.
struct ChatGame : testing::GameFixture {
    // Looked up once, after the base class has entered the game and the HUD tree exists. The bar
    // is shown and hidden through its display value, so the ids stay usable when it closes.
    engine::Entity bar, input, log;
    ChatGame() {
        bar = only<ChatBar>();
        input = only<ChatInputText>();
        log = only<ChatLogText>();
    }
    template <class M>
    engine::Entity only() {
        auto q = h.world().query<engine::Entity>(engine::With<M>{});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_EQ(q.count(), 1u);
        return std::get<0>(*q.single());
    }
    std::string shown() { return h.world().get<engine::ui::Text>(input)->text; }
    Display bar_display() { return h.world().get<engine::ui::Node>(bar)->display; }
    bool open() { return h.world().resource<HudFlags>().chat_open; }
    bool captured() { return h.world().resource<world::input::KeyboardCaptured>().value; }
};

TEST(ChatBar, EnterOpensSendsAndAnEmptyEnterCloses) {
    ChatGame g;
    g.h.tap(KeyCode::Enter);
    EXPECT_TRUE(g.open());
    EXPECT_EQ(g.bar_display(), Display::Flex);
    EXPECT_TRUE(g.captured());
    EXPECT_EQ(g.h.world().resource<widgets::TextFocus>().entity, g.bar);
    // An empty line shows this prompt; a written one shows its text with a trailing underscore, as
    // in "hi_" below.
    EXPECT_EQ(g.shown(), "Say something...");
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100))); // the opening Enter sends nothing

    g.h.type("hi");
    EXPECT_EQ(g.shown(), "hi_");
    g.h.tap(KeyCode::Enter);
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Chat{"hi"}});
    // Sending empties the line but leaves the bar open, so the next Enter meets an empty line and
    // closes it.
    EXPECT_TRUE(g.open());
    EXPECT_EQ(g.shown(), "Say something...");
    // Not echoed yet: the log shows only what the server sends.
    EXPECT_EQ(g.h.world().get<engine::ui::Text>(g.log)->text, "");

    g.h.tap(KeyCode::Enter);
    EXPECT_FALSE(g.open());
    EXPECT_EQ(g.bar_display(), Display::None);
    EXPECT_FALSE(g.captured());
    EXPECT_FALSE(g.h.world().resource<widgets::TextFocus>().entity);
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
}

TEST(ChatBar, EscapeDropsTheLineAndFreesTheKeyboard) {
    ChatGame g;
    g.h.tap(KeyCode::Enter);
    g.h.type("hello");
    g.h.tap(KeyCode::Escape);
    EXPECT_FALSE(g.open());
    EXPECT_FALSE(g.captured());
    EXPECT_EQ(g.bar_display(), Display::None);
    EXPECT_FALSE(g.received(std::chrono::milliseconds(100)));
    g.h.type("ab"); // a closed bar takes no typing
    g.h.tap(KeyCode::Enter);
    // The last Enter opened the bar again, and the prompt shows that neither the dropped "hello"
    // nor the "ab" typed while it was closed was kept.
    EXPECT_EQ(g.shown(), "Say something...");
}

// The letter i is also a hotkey, so an open bar must keep it from the rest of the HUD; the same
// key opens the inventory once Escape has freed the keyboard.
TEST(ChatBar, HotkeyLettersTypeWhileTheBarIsOpen) {
    ChatGame g;
    g.h.tap(KeyCode::Enter);
    g.h.type("ie");
    EXPECT_EQ(g.shown(), "ie_");
    const HudFlags& flags = g.h.world().resource<HudFlags>();
    EXPECT_FALSE(flags.inventory_open);
    EXPECT_FALSE(flags.player_open);
    g.h.tap(KeyCode::Escape);
    g.h.type("i"); // the keyboard is free again
    EXPECT_TRUE(g.h.world().resource<HudFlags>().inventory_open);
}

// Keys that arrive together in one frame are applied in the order they were typed.
TEST(ChatBar, OneFramesKeysApplyInTypedOrder) {
    const std::string enter = "\n"; // stands for the Enter key
    struct Case {
        const char* name;
        bool open_first;
        std::vector<std::string> frame;
        std::vector<std::string> sent;
        std::string shown;
        bool open_after;
    };
    // In the last case "a" fills the line, the first Enter sends it, the second finds the line
    // empty and closes the bar, and "w" comes too late to be text, so the prompt is shown.
    const Case cases[] = {
        {"a line and the next one's start", true, {"m3", enter, "m4"}, {"m3"}, "m4_", true},
        {"open, type and send at once",
         false,
         {enter, "hi", enter},
         {"hi"},
         "Say something...",
         true},
        {"send, close, then hotkey letters",
         true,
         {"a", enter, enter, "w"},
         {"a"},
         "Say something...",
         false},
    };
    for (const Case& c : cases) {
        ChatGame g;
        // Opens the bar in a frame of its own, so this Enter is not part of the batch under test.
        if (c.open_first) g.h.tap(KeyCode::Enter);
        for (const std::string& k : c.frame) {
            // Queued on the raw input without running a frame, so the whole batch reaches the
            // single step below.
            if (k == enter)
                g.h.headless().input().tap_key(KeyCode::Enter);
            else
                g.h.headless().input().type_text(k);
        }
        g.h.step();
        std::vector<std::string> sent;
        // Reads until 150 ms pass without a message; messages other than chat are skipped.
        while (auto m = g.received(std::chrono::milliseconds(150)))
            if (const auto* chat = std::get_if<ClientMessage::Chat>(&m->value))
                sent.push_back(chat->text);
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(g.shown(), c.shown) << c.name;
        EXPECT_EQ(g.open(), c.open_after) << c.name;
        EXPECT_EQ(g.captured(), c.open_after) << c.name;
    }
    // The start of the next line goes out whole with its Enter.
    ChatGame g;
    g.h.tap(KeyCode::Enter);
    g.h.type("m3");
    // Enter and "m4" share one frame: the Enter must send "m3" alone, and "m4" must wait in the
    // new line for the Enter after it.
    g.h.headless().input().tap_key(KeyCode::Enter);
    g.h.headless().input().type_text("m4");
    g.h.step();
    g.h.tap(KeyCode::Enter);
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Chat{"m3"}});
    EXPECT_EQ(g.received(), ClientMessage{ClientMessage::Chat{"m4"}});
}

TEST(ChatLogPanel, ShowsTheServersLinesWhenTheLogChanges) {
    ChatGame g;
    auto& entries = g.h.world().resource_mut<ChatLog>().entries;
    // Entries are stored oldest first and shown in reverse. The server's line comes out on top
    // although its number, 0, is below Ann's 1, so position decides the order and not that number.
    entries = {{"Ann", "hi", 1}, {"[SERVER]", "Not enough gold", 0}};
    g.h.step();
    EXPECT_EQ(g.h.world().get<engine::ui::Text>(g.log)->text, "[SERVER]: Not enough gold\nAnn: hi");
}

} // namespace
} // namespace client::ui::hud::chat
