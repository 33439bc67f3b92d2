/*
 * Translates SDL keyboard, text and mouse events into engine events. SDL reports a key press and
 * the text it types separately, so translate holds back the press of a character key until its
 * text arrives. Any other event makes flush send the press with its fallback text, and end_poll,
 * due once after each poll, limits the wait to one further poll. What a held key typed is
 * remembered by scancode, so that its release can carry the same text.
 */
#include "platform/sdl_events.hpp"

#include <algorithm>

namespace engine {

namespace {

// UTF-8 of one code point.
std::string utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte marks the length and each following byte carries six bits: 0xE9 gives 0xC3
        // 0xA9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes, from the highest bits down: 0x20AC gives 0xE2 0x82 0xAC.
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The text a character key types when no text input follows it (modifier combinations,
// dead keys): the unshifted character of the layout, or the keypad symbol.
std::string fallback_text(SDL_Keycode kc) {
    // Keypad keycodes are built from scancodes and hold no character, so each needs its own case.
    switch (kc) {
    case SDLK_KP_0:
        return "0";
    case SDLK_KP_1:
        return "1";
    case SDLK_KP_2:
        return "2";
    case SDLK_KP_3:
        return "3";
    case SDLK_KP_4:
        return "4";
    case SDLK_KP_5:
        return "5";
    case SDLK_KP_6:
        return "6";
    case SDLK_KP_7:
        return "7";
    case SDLK_KP_8:
        return "8";
    case SDLK_KP_9:
        return "9";
    case SDLK_KP_PERIOD:
        return ".";
    case SDLK_KP_DIVIDE:
        return "/";
    case SDLK_KP_MULTIPLY:
        return "*";
    case SDLK_KP_MINUS:
        return "-";
    case SDLK_KP_PLUS:
        return "+";
    case SDLK_KP_EQUALS:
        return "=";
    default:
        break;
    }
    // Other printable keycodes are the character itself. Those with bit 0x40000000 set come from
    // scancodes, and values below 0x20 and 0x7F are control codes; these give an empty string, by
    // which named_key_from_keycode knows that a key types nothing.
    if (kc >= 0x20 && kc < 0x40000000 && kc != 0x7F) return utf8(static_cast<std::uint32_t>(kc));
    return {};
}

} // namespace

// Maps the key's place on the keyboard, whatever the layout prints on it, and so keeps left and
// right modifiers apart.
KeyCode key_code_from_scancode(SDL_Scancode sc) {
    // The range mappings rely on both enums running in the same order without gaps: SDL_SCANCODE_C
    // is two past SDL_SCANCODE_A, so it gives the KeyCode two past A.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
    // SDL puts 0 after 9 on both the digit row and the keypad, so the ranges above start at 1 and
    // each 0 is mapped alone.
    case SDL_SCANCODE_0:
        return KeyCode::Digit0;
    case SDL_SCANCODE_KP_0:
        return KeyCode::Numpad0;
    case SDL_SCANCODE_ESCAPE:
        return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
        return KeyCode::Enter;
    case SDL_SCANCODE_SPACE:
        return KeyCode::Space;
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
        return KeyCode::Tab;
    case SDL_SCANCODE_CAPSLOCK:
        return KeyCode::CapsLock;
    case SDL_SCANCODE_LEFT:
        return KeyCode::ArrowLeft;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::ArrowRight;
    case SDL_SCANCODE_UP:
        return KeyCode::ArrowUp;
    case SDL_SCANCODE_DOWN:
        return KeyCode::ArrowDown;
    case SDL_SCANCODE_INSERT:
        return KeyCode::Insert;
    case SDL_SCANCODE_DELETE:
        return KeyCode::Delete;
    case SDL_SCANCODE_HOME:
        return KeyCode::Home;
    case SDL_SCANCODE_END:
        return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
        return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return KeyCode::PageDown;
    case SDL_SCANCODE_LSHIFT:
        return KeyCode::ShiftLeft;
    case SDL_SCANCODE_RSHIFT:
        return KeyCode::ShiftRight;
    case SDL_SCANCODE_LCTRL:
        return KeyCode::ControlLeft;
    case SDL_SCANCODE_RCTRL:
        return KeyCode::ControlRight;
    case SDL_SCANCODE_LALT:
        return KeyCode::AltLeft;
    case SDL_SCANCODE_RALT:
        return KeyCode::AltRight;
    case SDL_SCANCODE_LGUI:
        return KeyCode::SuperLeft;
    case SDL_SCANCODE_RGUI:
        return KeyCode::SuperRight;
    case SDL_SCANCODE_MINUS:
        return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS:
        return KeyCode::Equal;
    case SDL_SCANCODE_LEFTBRACKET:
        return KeyCode::BracketLeft;
    case SDL_SCANCODE_RIGHTBRACKET:
        return KeyCode::BracketRight;
    case SDL_SCANCODE_BACKSLASH:
        return KeyCode::Backslash;
    case SDL_SCANCODE_SEMICOLON:
        return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return KeyCode::Quote;
    case SDL_SCANCODE_GRAVE:
        return KeyCode::Backquote;
    case SDL_SCANCODE_COMMA:
        return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
        return KeyCode::Period;
    case SDL_SCANCODE_SLASH:
        return KeyCode::Slash;
    case SDL_SCANCODE_KP_PLUS:
        return KeyCode::NumpadAdd;
    case SDL_SCANCODE_KP_MINUS:
        return KeyCode::NumpadSubtract;
    case SDL_SCANCODE_KP_MULTIPLY:
        return KeyCode::NumpadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
        return KeyCode::NumpadDivide;
    case SDL_SCANCODE_KP_PERIOD:
        return KeyCode::NumpadDecimal;
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::NumpadEnter;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return KeyCode::NumLock;
    case SDL_SCANCODE_SCROLLLOCK:
        return KeyCode::ScrollLock;
    case SDL_SCANCODE_PRINTSCREEN:
        return KeyCode::PrintScreen;
    case SDL_SCANCODE_PAUSE:
        return KeyCode::Pause;
    case SDL_SCANCODE_APPLICATION:
        return KeyCode::ContextMenu;
    default:
        // translate still sends events for such keys, with their text or name.
        return KeyCode::Unidentified;
    }
}

// Works from the layout's keycode, so both Shift keys give one name. An empty result means a
// character key, whose press translate holds back for its text.
std::optional<NamedKey> named_key_from_keycode(SDL_Keycode kc) {
    if (kc >= SDLK_F1 && kc <= SDLK_F12)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (kc - SDLK_F1));
    switch (kc) {
    case SDLK_BACKSPACE:
        return NamedKey::Backspace;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return NamedKey::Enter;
    case SDLK_ESCAPE:
        return NamedKey::Escape;
    // fallback_text would give a space for this key as well, so it has to be named before the test
    // at the end.
    case SDLK_SPACE:
        return NamedKey::Space;
    case SDLK_TAB:
        return NamedKey::Tab;
    case SDLK_DELETE:
        return NamedKey::Delete;
    case SDLK_INSERT:
        return NamedKey::Insert;
    case SDLK_HOME:
        return NamedKey::Home;
    case SDLK_END:
        return NamedKey::End;
    case SDLK_PAGEUP:
        return NamedKey::PageUp;
    case SDLK_PAGEDOWN:
        return NamedKey::PageDown;
    case SDLK_LEFT:
        return NamedKey::ArrowLeft;
    case SDLK_RIGHT:
        return NamedKey::ArrowRight;
    case SDLK_UP:
        return NamedKey::ArrowUp;
    case SDLK_DOWN:
        return NamedKey::ArrowDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return NamedKey::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return NamedKey::Control;
    case SDLK_LALT:
    case SDLK_RALT:
        return NamedKey::Alt;
    case SDLK_LGUI:
    case SDLK_RGUI:
        return NamedKey::Super;
    case SDLK_CAPSLOCK:
        return NamedKey::CapsLock;
    case SDLK_NUMLOCKCLEAR:
        return NamedKey::NumLock;
    case SDLK_SCROLLLOCK:
        return NamedKey::ScrollLock;
    case SDLK_PRINTSCREEN:
        return NamedKey::PrintScreen;
    case SDLK_PAUSE:
        return NamedKey::Pause;
    case SDLK_APPLICATION:
        return NamedKey::ContextMenu;
    default:
        break;
    }
    // A key that types something is left to the text path. The rest become Unidentified, which
    // still counts as a named key, so translate sends it at once.
    if (!fallback_text(kc).empty()) return std::nullopt;
    return NamedKey::Unidentified;
}

std::optional<MouseButton> mouse_button_from_sdl(std::uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_X1:
        return MouseButton::Back;
    case SDL_BUTTON_X2:
        return MouseButton::Forward;
    default:
        // translate drops the events of buttons that have no counterpart.
        return std::nullopt;
    }
}

void SdlEventTranslator::flush(InputEvents& out) {
    if (pending_) out.emplace_back(std::move(*pending_));
    // Moving the value out leaves the optional engaged, so without this reset the same press would
    // be sent again.
    pending_.reset();
    pending_waited_ = false;
}

// A press that is still waiting at the end of its first poll is only marked, since its text may
// come in the next one. If the second poll ends without text or any other event, the press goes
// out with its fallback text.
void SdlEventTranslator::end_poll(InputEvents& out) {
    if (!pending_) return;
    if (pending_waited_) {
        flush(out);
        return;
    }
    pending_waited_ = true;
}

void SdlEventTranslator::translate(const SDL_Event& e, InputEvents& out) {
    if (e.type == SDL_TEXTINPUT) {
        // One text event uses up the flag. It survives the end of a poll, so the text of a space
        // is dropped even when it arrives in the next one.
        const bool swallow = swallow_text_;
        swallow_text_ = false;
        if (swallow) return;
        std::string text = e.text.text;
        if (text.empty()) return;
        if (pending_) {
            // The stored text must change too, before the string is moved from, or the release
            // would differ from the press. For Shift+A the fallback "a" becomes "A" in both
            // places.
            for (auto& h : held_text_)
                if (h.first == pending_scancode_) h.second = text;
            pending_->logical_key.text = std::move(text);
            flush(out);
            return;
        }
        // Text with no key-down of its own (input method commit, compose sequence).
        out.emplace_back(KeyboardInput{KeyCode::Unidentified, Key::character(std::move(text)),
                                       ButtonState::Pressed, false});
        return;
    }

    // Any event but text ends the wait, even a type ignored below, so the press stays ahead of
    // what came after it. A key-up that directly follows its key-down therefore comes out second.
    flush(out);
    // Only text that comes directly after a space press is dropped; text after another event is
    // kept.
    swallow_text_ = false;

    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        const KeyCode code = key_code_from_scancode(sc);
        const bool down = e.type == SDL_KEYDOWN;
        const ButtonState state = down ? ButtonState::Pressed : ButtonState::Released;
        const bool repeat = down && e.key.repeat != 0;
        auto held = std::find_if(held_text_.begin(), held_text_.end(),
                                 [&](const auto& h) { return h.first == sc; });
        if (auto named = named_key_from_keycode(e.key.keysym.sym)) {
            // Named keys wait for no text and go out at once.
            out.emplace_back(KeyboardInput{code, Key::from_named(*named), state, repeat});
            // Space also arrives as text right after; a named key types nothing.
            swallow_text_ = down && *named == NamedKey::Space;
            return;
        }
        if (!down) {
            // The text is copied before its entry is erased. If Shift is let go before A, the
            // release still carries "A", as the press did.
            std::string text =
                held != held_text_.end() ? held->second : fallback_text(e.key.keysym.sym);
            if (held != held_text_.end()) held_text_.erase(held);
            out.emplace_back(KeyboardInput{code, Key::character(std::move(text)), state, false});
            return;
        }
        std::string text = fallback_text(e.key.keysym.sym);
        // A repeated press finds its entry and leaves it, so the fallback does not overwrite text
        // already typed.
        if (held == held_text_.end()) held_text_.emplace_back(sc, text);
        pending_scancode_ = sc;
        // The flush above reset pending_waited_, so a new press gets its full wait. Ctrl+C, when
        // no text follows it, goes out later with the fallback "c".
        pending_ = KeyboardInput{code, Key::character(std::move(text)), state, repeat};
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (auto b = mouse_button_from_sdl(e.button.button)) {
            out.emplace_back(MouseButtonEvent{
                *b, e.type == SDL_MOUSEBUTTONDOWN ? ButtonState::Pressed : ButtonState::Released});
        }
        return;
    }
    case SDL_MOUSEMOTION:
        // SDL gives motion in points, while the event carries pixels: (100, 50) at 2.0 pixels per
        // point becomes (200, 100).
        out.emplace_back(
            CursorMoved{glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) *
                        pixels_per_point});
        return;
    case SDL_MOUSEWHEEL: {
        float x = e.wheel.preciseX;
        float y = e.wheel.preciseY;
        // A flipped direction means the values arrive reversed; negating both gives listeners one
        // sign convention under either setting.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            x = -x;
            y = -y;
        }
        out.emplace_back(MouseWheel{MouseScrollUnit::Line, x, y});
        return;
    }
    default:
        return;
    }
}

} // namespace engine
