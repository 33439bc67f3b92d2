#pragma once

#include "engine/platform/key_code.hpp"

#include <cstdint>
#include <string>

namespace engine {

// Keys that type no character of their own.
enum class NamedKey : std::uint8_t {
    Unidentified,
    Backspace,
    Enter,
    Escape,
    Space,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Shift,
    Control,
    Alt,
    Super,
    CapsLock,
    NumLock,
    ScrollLock,
    PrintScreen,
    Pause,
    ContextMenu,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// The meaning of a key under the active layout: a named key, or a character key with the
// text it types (UTF-8, one or more characters; shift and layout already applied).
struct Key {
    enum class Kind : std::uint8_t { Named, Character };

    Kind kind = Kind::Named;
    NamedKey named = NamedKey::Unidentified;
    std::string text;

    // A named key.
    static Key from_named(NamedKey k) { return Key{Kind::Named, k, {}}; }
    // A character key typing `t`.
    static Key character(std::string t) {
        return Key{Kind::Character, NamedKey::Unidentified, std::move(t)};
    }

    // True if this is the named key `k`.
    bool is(NamedKey k) const { return kind == Kind::Named && named == k; }
    // True if this is a character key.
    bool is_character() const { return kind == Kind::Character; }

    bool operator==(const Key&) const = default;
};

// One keyboard message: physical key, logical key, press or release, and whether the press is
// an automatic repeat of a held key.
struct KeyboardInput {
    KeyCode key_code = KeyCode::Unidentified;
    Key logical_key;
    ButtonState state = ButtonState::Pressed;
    bool repeat = false;

    bool operator==(const KeyboardInput&) const = default;
};

} // namespace engine
