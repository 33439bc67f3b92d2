/*
 * Checks how text fields take keyboard input, at two levels. A table of key sequences goes
 * straight through apply_key on a bare TextField, without an app, to pin down filtering, the
 * length limit and deletion. Two spawned fields in a headless app are then driven by mouse and
 * keyboard, and focus, label, colours and border are read back. Input is queued first and takes
 * effect when the app steps, so the checks there come after a step.
 */
#include "ui/widgets/text_field.hpp"

#include "engine/platform/headless_app.hpp"
#include "engine/platform/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/palette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace client::ui::widgets {
namespace {

using engine::ButtonState;
using engine::Key;
using engine::KeyboardInput;
using engine::NamedKey;

// The key code stays Unidentified, so the result can come only from the logical key. One event may
// carry several characters, as "abcd" does in the table.
KeyboardInput chr(std::string text, ButtonState state = ButtonState::Pressed) {
    return {engine::KeyCode::Unidentified, Key::character(std::move(text)), state, false};
}
KeyboardInput named(NamedKey k, bool repeat = false) {
    return {engine::KeyCode::Unidentified, Key::from_named(k), ButtonState::Pressed, repeat};
}

// max_len counts bytes and is tested before a character is added, so a value may end above it.
// With 23 bytes and a limit of 24, a two-byte character still fits the test and makes 25; the "b"
// after it is refused.
struct TypingCase {
    const char* name;
    std::string start;
    std::size_t max_len;
    bool address_only;
    std::vector<KeyboardInput> keys;
    std::string want;
};

TEST(TextFieldTyping, RulesTable) {
    const std::string a23(23, 'a');
    const TypingCase cases[] = {
        {"address keeps letters, colon, digits; drops space",
         "",
         64,
         true,
         {chr("a"), named(NamedKey::Space), chr("b"), chr(":"), chr("7")},
         "ab:7"},
        {"address drops slash and underscore", "", 64, true, {chr("/"), chr("_"), chr("x")}, "x"},
        {"address drops non-ASCII", "", 64, true, {chr("\xc3\xa9"), chr("-.")}, "-."},
        {"one byte below the limit takes a two-byte character",
         a23,
         24,
         false,
         {chr("\xc3\xa9"), chr("b")},
         a23 + "\xc3\xa9"},
        {"limit tested per character of a multi-character text",
         "",
         3,
         false,
         {chr("abcd")},
         "abc"},
        {"backspace removes a whole multi-byte character",
         "x\xe2\x80\x94",
         24,
         false,
         {named(NamedKey::Backspace)},
         "x"},
        {"backspace on empty stays empty", "", 24, false, {named(NamedKey::Backspace)}, ""},
        {"repeats of backspace delete repeatedly",
         "abc",
         24,
         false,
         {named(NamedKey::Backspace), named(NamedKey::Backspace, true)},
         "a"},
        {"releases type nothing", "", 24, false, {chr("a", ButtonState::Released)}, ""},
        {"named keys type nothing",
         "",
         24,
         false,
         {named(NamedKey::Space), named(NamedKey::Enter), named(NamedKey::Tab),
          named(NamedKey::Escape), named(NamedKey::ArrowLeft), named(NamedKey::Delete)},
         ""},
    };
    for (const TypingCase& c : cases) {
        TextField f{c.start, "p", c.max_len, c.address_only};
        // The keys act on the same field in turn, so a later key sees what the earlier ones left:
        // "abc" becomes "ab" after the first backspace and "a" after its repeat.
        for (const KeyboardInput& k : c.keys)
            apply_key(f, k);
        EXPECT_EQ(f.value, c.want) << c.name;
    }
}

// Two fields in a headless app with only the widget systems.
class TwoFields : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(engine::WindowPlugin{}, engine::InputPlugin{},
                        engine::ui::UiPlugin{BRIMLOW_TEST_ASSET_DIR});
        app.init_resource<TextFocus>();
        app.add_systems(engine::Update, text_field_system);
        app.set_time_step(1.0 / 60.0);
        h = std::make_unique<engine::HeadlessApp>(app, 1280, 720);
        auto& cmd = app.world().commands();
        const engine::Entity root = spawn_screen_root(cmd);
        first = spawn_text_field(cmd, root, "first", 24, false);
        second = spawn_text_field(cmd, root, "second", 24, false);
        // Spawning goes through the command queue, so the fields must be applied to the world
        // before the first step. That step lays them out, which gives press_on real rectangles to
        // aim at.
        app.world().apply_commands();
        h->step();
    }
    // Aims at the centre of the laid-out rectangle and leaves the button down. The caller steps to
    // let the press act, then calls release() so that the next press counts as a new one.
    void press_on(engine::Entity e) {
        const auto r = app.world().get<engine::ui::ComputedNode>(e)->rect;
        h->input().move_cursor({r.x + r.w / 2, r.y + r.h / 2});
        h->input().press_mouse(engine::MouseButton::Left);
    }
    void release() { h->input().release_mouse(engine::MouseButton::Left); }
    // The text is the field's first child; colour and caret are read there, while the border
    // belongs to the field itself.
    engine::Entity label(engine::Entity field) { return app.world().children(field)[0]; }
    std::string label_of(engine::Entity field) {
        return app.world().get<engine::ui::Text>(label(field))->text;
    }
    engine::Color label_colour(engine::Entity field) {
        return app.world().get<engine::ui::TextColor>(label(field))->color;
    }
    engine::Color border(engine::Entity field) {
        return app.world().get<engine::ui::BorderColor>(field)->top;
    }

    // Declared before h, which is built from it: members are destroyed in reverse order, so the
    // app outlives its runner.
    engine::App app;
    std::unique_ptr<engine::HeadlessApp> h;
    engine::Entity first, second;
};

TEST_F(TwoFields, FocusTypingCaretAndUnfocus) {
    // Keys typed without a focused field go nowhere.
    h->input().type_text("zz");
    h->step();
    EXPECT_EQ(label_of(first), "first");

    press_on(first);
    h->step();
    release();
    EXPECT_EQ(app.world().resource<TextFocus>().entity, first);
    EXPECT_EQ(label_of(first), "first") << "an empty focused field shows no caret";
    EXPECT_EQ(label_colour(first), placeholder_colour);
    EXPECT_EQ(border(first), field_focus_border);

    h->input().type_text("a");
    h->step();
    // The caret is an underscore added to the label alone; the stored value stays "a", as the
    // check after the focus moves shows.
    EXPECT_EQ(label_of(first), "a_");
    EXPECT_EQ(label_colour(first), text_colour);

    // Pressing the other field moves the focus; keys of that frame go to it.
    press_on(second);
    h->input().type_text("b");
    h->step();
    release();
    EXPECT_EQ(app.world().get<TextField>(second)->value, "b");
    EXPECT_EQ(app.world().get<TextField>(first)->value, "a");
    EXPECT_EQ(label_of(first), "a");
    EXPECT_EQ(border(first), engine::Color::none());
    EXPECT_EQ(label_of(second), "b_");

    // A click on empty space clears the focus in that frame.
    h->step();
    // The point (2, 2) is in the window's corner, outside both fields.
    h->input().move_cursor({2, 2});
    h->input().click(engine::MouseButton::Left);
    h->step();
    EXPECT_FALSE(app.world().resource<TextFocus>().entity.has_value());
    EXPECT_EQ(label_of(second), "b");
    EXPECT_EQ(border(second), engine::Color::none());
}

TEST_F(TwoFields, FocusOnAGoneEntityActsAsNone) {
    press_on(first);
    h->step();
    release();
    // Nothing here resets TextFocus, so it still names the despawned field when the next key
    // arrives. The key must be dropped, not passed on to the remaining field.
    app.world().despawn_recursive(first);
    h->input().type_text("x");
    h->step();
    EXPECT_EQ(app.world().get<TextField>(second)->value, "");
}

} // namespace
} // namespace client::ui::widgets
