#pragma once

#include "engine/platform/input_event.hpp"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The physical key of an SDL scancode (USB HID positions).
KeyCode key_code_from_scancode(SDL_Scancode sc);

// The named key of an SDL keycode; none for keys that type a character.
std::optional<NamedKey> named_key_from_keycode(SDL_Keycode kc);

// The engine's mouse button for an SDL button index; none for buttons beyond the five known.
std::optional<MouseButton> mouse_button_from_sdl(std::uint8_t button);

// Turns SDL's keyboard, text and mouse events into the engine's input events. SDL reports a
// character key twice, as a key-down and then as text input with the typed (shifted, layout-
// and IME-aware) text; the translator joins the two into one keyboard message, and drops the
// text that a named key such as Space also produces.
struct SdlEventTranslator {
    // Physical pixels per SDL window coordinate.
    float pixels_per_point = 1.0f;

    // Translates one event, appending zero or more events to `out`. Window events are left to
    // the backend.
    void translate(const SDL_Event& e, InputEvents& out);

    // Emits a key-down still waiting for its text.
    void flush(InputEvents& out);

    // Call at the end of each poll. A key-down whose text has not come yet waits one more poll:
    // SDL's Windows backend may deliver the text a pump later, and sending the key with its
    // own character first would type that character twice. One that already waited a poll goes
    // out with its key's character (a key that types no text, such as Ctrl+C).
    void end_poll(InputEvents& out);

private:
    std::optional<KeyboardInput> pending_;
    bool pending_waited_ = false;
    SDL_Scancode pending_scancode_ = SDL_SCANCODE_UNKNOWN;
    bool swallow_text_ = false;
    // Text each held character key typed when it went down, echoed on its release.
    std::vector<std::pair<SDL_Scancode, std::string>> held_text_;
};

} // namespace engine
