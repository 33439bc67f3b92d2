/*
 * Checks how a stream of SDL events becomes engine input messages, using events built by hand. SDL
 * reports a key and the text it types as two events, so the translator holds a key-down back until
 * its text arrives and then sends one message carrying both. That makes the order key-down, text,
 * key-up matter throughout. Most tests use the translate() helper, which ends by flushing whatever
 * is still held; the tests about waiting call end_poll instead, to see what survives from one poll
 * to the next.
 */
#include "platform/sdl_events.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace engine;

SDL_Event key(Uint32 type, SDL_Scancode sc, SDL_Keycode kc, bool repeat = false) {
    // Value-initialised, so fields a test does not set read as zero.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = kc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer; with the zeroed event this keeps the text
    // terminated, though longer text would be cut.
    std::strncpy(e.text.text, t, sizeof(e.text.text) - 1);
    return e;
}

// Feeds `events` as one poll and returns what the translator made of them.
InputEvents translate(SdlEventTranslator& tr, std::initializer_list<SDL_Event> events) {
    InputEvents out;
    for (const SDL_Event& e : events)
        tr.translate(e, out);
    // Sends out a key-down still waiting for text; without it the Ctrl+C test would get an empty
    // list.
    tr.flush(out);
    return out;
}

// std::get throws if the message is of another kind, so a wrong type fails the test. The reference
// points into the caller's list and lives only as long as that does.
const KeyboardInput& kb(const InputEvent& e) {
    return std::get<KeyboardInput>(e);
}

TEST(SdlEvents, CharacterKeyTakesTheTypedText) {
    SdlEventTranslator tr;
    // Shift+semicolon on a US layout types a colon.
    auto out = translate(tr, {key(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), text(":"),
                              key(SDL_KEYUP, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON)});
    // Three events, two messages: the text is folded into the press.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(kb(out[0]), (KeyboardInput{KeyCode::Semicolon, Key::character(":"),
                                         ButtonState::Pressed, false}));
    // The release names the same character as the press.
    EXPECT_EQ(kb(out[1]), (KeyboardInput{KeyCode::Semicolon, Key::character(":"),
                                         ButtonState::Released, false}));
}

TEST(SdlEvents, SpaceIsNamedAndTypesNoText) {
    SdlEventTranslator tr;
    auto out = translate(tr, {key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), text(" "),
                              key(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE)});
    // The text event for the space is swallowed as well; it must not turn up as a third message.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(kb(out[0]).logical_key.is(NamedKey::Space));
    EXPECT_EQ(kb(out[0]).key_code, KeyCode::Space);
    EXPECT_EQ(kb(out[1]).state, ButtonState::Released);
}

TEST(SdlEvents, RepeatsKeepTheirFlagAndText) {
    SdlEventTranslator tr;
    auto out = translate(tr, {key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), text("A"),
                              key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, true), text("A"),
                              key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true)});
    // Five events give three messages, as each "A" joins the key-down before it. The keycode says
    // "a", so the upper case can only come from the text.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(kb(out[0]).repeat);
    EXPECT_TRUE(kb(out[1]).repeat);
    EXPECT_EQ(kb(out[1]).logical_key, Key::character("A"));
    EXPECT_TRUE(kb(out[2]).repeat);
    // No text follows Backspace, and it still goes out under its name.
    EXPECT_TRUE(kb(out[2]).logical_key.is(NamedKey::Backspace));
}

TEST(SdlEvents, KeyWithoutTextFallsBackToItsCharacter) {
    SdlEventTranslator tr;
    // Ctrl+C: SDL sends no text; the key still reports its character.
    auto out = translate(tr, {key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kb(out[0]).logical_key, Key::character("c"));
    EXPECT_EQ(kb(out[0]).key_code, KeyCode::C);
}

TEST(SdlEvents, TextThatComesAPollLaterJoinsItsKey) {
    // Windows: the key-down ends one poll, its text opens the next. One character, typed once.
    SdlEventTranslator tr;
    InputEvents first;
    tr.translate(key(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), first);
    // The press has to stay held here. Sent now it would carry ";", and the ":" of the next poll
    // would then look like a second character.
    tr.end_poll(first);
    EXPECT_TRUE(first.empty());
    InputEvents second;
    tr.translate(text(":"), second);
    tr.translate(key(SDL_KEYUP, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON), second);
    tr.end_poll(second);
    // Both come out of the second poll, with the held press ahead of its release.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(kb(second[0]), (KeyboardInput{KeyCode::Semicolon, Key::character(":"),
                                            ButtonState::Pressed, false}));
    EXPECT_EQ(kb(second[1]).state, ButtonState::Released);
}

TEST(SdlEvents, KeyWithoutTextGoesOutAfterOneQuietPoll) {
    SdlEventTranslator tr;
    InputEvents out;
    tr.translate(key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c), out);
    // The first end_poll only lets the key wait one more poll for its text.
    tr.end_poll(out);
    EXPECT_TRUE(out.empty());
    tr.end_poll(out); // nothing came: Ctrl+C types no text
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kb(out[0]).logical_key, Key::character("c"));
    // The key is no longer held after it was sent. The list is not cleared between calls, so a
    // size of 1 proves it went out once.
    tr.end_poll(out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(SdlEvents, TextWithoutKeyIsACharacterMessage) {
    SdlEventTranslator tr;
    auto out = translate(tr, {text("—")});
    // With no key-down to join, the text makes a single press message and no release is invented
    // for it.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kb(out[0]).logical_key, Key::character("—"));
    EXPECT_EQ(kb(out[0]).key_code, KeyCode::Unidentified);
}

TEST(SdlEvents, PhysicalKeysFollowScancodesNotLayout) {
    SdlEventTranslator tr;
    // On an AZERTY layout the key in the W position types "z".
    auto out = translate(tr, {key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z), text("z")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kb(out[0]).key_code, KeyCode::W);
    EXPECT_EQ(kb(out[0]).logical_key, Key::character("z"));

    struct Case {
        SDL_Scancode sc;
        KeyCode code;
    };
    // Tries both ends of the letter, digit and function key runs. SDL numbers its digit scancodes
    // 1 to 9 and then 0, so 0 cannot be reached by counting up from the start of the run.
    for (const Case c :
         {Case{SDL_SCANCODE_A, KeyCode::A}, Case{SDL_SCANCODE_Z, KeyCode::Z},
          Case{SDL_SCANCODE_0, KeyCode::Digit0}, Case{SDL_SCANCODE_9, KeyCode::Digit9},
          Case{SDL_SCANCODE_F1, KeyCode::F1}, Case{SDL_SCANCODE_F12, KeyCode::F12},
          Case{SDL_SCANCODE_ESCAPE, KeyCode::Escape}, Case{SDL_SCANCODE_UP, KeyCode::ArrowUp},
          Case{SDL_SCANCODE_KP_0, KeyCode::Numpad0}}) {
        EXPECT_EQ(key_code_from_scancode(c.sc), c.code) << c.sc;
    }
}

TEST(SdlEvents, MouseMotionScalesToPhysicalPixels) {
    SdlEventTranslator tr;
    // SDL gives motion in window points; at 2 pixels per point (10, 20) becomes (20, 40).
    tr.pixels_per_point = 2.0f;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 10;
    m.motion.y = 20;
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 1.0f;
    // Flipped means the wheel values arrive with their sign reversed, so 1 must come out as -1.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    auto out = translate(tr, {m, b, w});
    // One message per event: the button press adds no cursor move of its own.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::get<CursorMoved>(out[0]).physical_position, glm::vec2(20.0f, 40.0f));
    EXPECT_EQ(std::get<MouseButtonEvent>(out[1]).button, MouseButton::Right);
    EXPECT_EQ(std::get<MouseWheel>(out[2]).y, -1.0f);
}

} // namespace
