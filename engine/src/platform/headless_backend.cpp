/*
 * Stands in for a real window: calls such as press_key, scroll or resize queue input events, and
 * poll_events hands them over in the order they were made. applied_ holds the window state as last
 * set, so apply_window can tell what the app changed. held_ remembers which logical key each
 * pressed key produced, so repeat and release report the same one.
 */
#include "engine/platform/headless_backend.hpp"

#include <algorithm>

namespace engine {

// Letters, digits and function keys are mapped by their distance from the first of their range, so
// those enum ranges must be contiguous and in order: KeyCode::C is 2 past A and gives "c". Letters
// come out in lower case, as without shift.
Key default_logical_key(KeyCode code) {
    const int c = static_cast<int>(code);
    if (code >= KeyCode::A && code <= KeyCode::Z)
        return Key::character(std::string(1, static_cast<char>('a' + (c - int(KeyCode::A)))));
    if (code >= KeyCode::Digit0 && code <= KeyCode::Digit9)
        return Key::character(std::string(1, static_cast<char>('0' + (c - int(KeyCode::Digit0)))));
    if (code >= KeyCode::Numpad0 && code <= KeyCode::Numpad9)
        return Key::character(std::string(1, static_cast<char>('0' + (c - int(KeyCode::Numpad0)))));
    // Also needs NamedKey F1 to F12 to run in the same order as the KeyCode range.
    if (code >= KeyCode::F1 && code <= KeyCode::F12)
        return Key::from_named(static_cast<NamedKey>(int(NamedKey::F1) + (c - int(KeyCode::F1))));
    switch (code) {
    case KeyCode::Escape:
        return Key::from_named(NamedKey::Escape);
    case KeyCode::Enter:
    case KeyCode::NumpadEnter:
        return Key::from_named(NamedKey::Enter);
    case KeyCode::Space:
        return Key::from_named(NamedKey::Space);
    case KeyCode::Backspace:
        return Key::from_named(NamedKey::Backspace);
    case KeyCode::Tab:
        return Key::from_named(NamedKey::Tab);
    case KeyCode::CapsLock:
        return Key::from_named(NamedKey::CapsLock);
    case KeyCode::ArrowLeft:
        return Key::from_named(NamedKey::ArrowLeft);
    case KeyCode::ArrowRight:
        return Key::from_named(NamedKey::ArrowRight);
    case KeyCode::ArrowUp:
        return Key::from_named(NamedKey::ArrowUp);
    case KeyCode::ArrowDown:
        return Key::from_named(NamedKey::ArrowDown);
    case KeyCode::Insert:
        return Key::from_named(NamedKey::Insert);
    case KeyCode::Delete:
        return Key::from_named(NamedKey::Delete);
    case KeyCode::Home:
        return Key::from_named(NamedKey::Home);
    case KeyCode::End:
        return Key::from_named(NamedKey::End);
    case KeyCode::PageUp:
        return Key::from_named(NamedKey::PageUp);
    case KeyCode::PageDown:
        return Key::from_named(NamedKey::PageDown);
    // The left and right keys share one logical key; only the KeyCode in the event tells them
    // apart.
    case KeyCode::ShiftLeft:
    case KeyCode::ShiftRight:
        return Key::from_named(NamedKey::Shift);
    case KeyCode::ControlLeft:
    case KeyCode::ControlRight:
        return Key::from_named(NamedKey::Control);
    case KeyCode::AltLeft:
    case KeyCode::AltRight:
        return Key::from_named(NamedKey::Alt);
    case KeyCode::SuperLeft:
    case KeyCode::SuperRight:
        return Key::from_named(NamedKey::Super);
    case KeyCode::NumLock:
        return Key::from_named(NamedKey::NumLock);
    case KeyCode::ScrollLock:
        return Key::from_named(NamedKey::ScrollLock);
    case KeyCode::PrintScreen:
        return Key::from_named(NamedKey::PrintScreen);
    case KeyCode::Pause:
        return Key::from_named(NamedKey::Pause);
    case KeyCode::ContextMenu:
        return Key::from_named(NamedKey::ContextMenu);
    case KeyCode::Minus:
        return Key::character("-");
    case KeyCode::Equal:
        return Key::character("=");
    case KeyCode::BracketLeft:
        return Key::character("[");
    case KeyCode::BracketRight:
        return Key::character("]");
    case KeyCode::Backslash:
        return Key::character("\\");
    case KeyCode::Semicolon:
        return Key::character(";");
    case KeyCode::Quote:
        return Key::character("'");
    case KeyCode::Backquote:
        return Key::character("`");
    case KeyCode::Comma:
        return Key::character(",");
    case KeyCode::Period:
        return Key::character(".");
    case KeyCode::Slash:
        return Key::character("/");
    // The numpad operators give the same characters as the main keys, so here too only the KeyCode
    // differs.
    case KeyCode::NumpadAdd:
        return Key::character("+");
    case KeyCode::NumpadSubtract:
        return Key::character("-");
    case KeyCode::NumpadMultiply:
        return Key::character("*");
    case KeyCode::NumpadDivide:
        return Key::character("/");
    case KeyCode::NumpadDecimal:
        return Key::character(".");
    default:
        return Key::from_named(NamedKey::Unidentified);
    }
}

HeadlessBackend::HeadlessBackend(std::uint32_t physical_width, std::uint32_t physical_height,
                                 float scale) {
    applied_.resolution.physical_width = physical_width;
    applied_.resolution.physical_height = physical_height;
    applied_.resolution.base_scale_factor = scale;
    applied_.focused = true;
    // The first poll reports the starting size and focus, ahead of any input queued later.
    // applied_ already holds the same values, so an app that takes them over causes no resize.
    queue_.emplace_back(WindowResized{physical_width, physical_height, scale});
    queue_.emplace_back(FocusChanged{true});
}

// Appends to `out` and keeps what is already there. The events are moved, so the queue must be
// cleared to drop the emptied ones.
void HeadlessBackend::poll_events(InputEvents& out) {
    out.insert(out.end(), std::make_move_iterator(queue_.begin()),
               std::make_move_iterator(queue_.end()));
    queue_.clear();
}

// Compares the wanted window with applied_ field by field and takes over the differences.
// apply_count_ rises by one per call that changed something, however many fields differ.
void HeadlessBackend::apply_window(const Window& wanted) {
    bool changed = false;
    if (wanted.title != applied_.title) {
        applied_.title = wanted.title;
        changed = true;
    }
    if (wanted.mode != applied_.mode) {
        applied_.mode = wanted.mode;
        changed = true;
    }
    if (wanted.present_mode != applied_.present_mode) {
        applied_.present_mode = wanted.present_mode;
        changed = true;
    }
    const auto& w = wanted.resolution;
    auto& a = applied_.resolution;
    if (w.physical_width != a.physical_width || w.physical_height != a.physical_height) {
        // resize updates applied_ and also queues a WindowResized, so the app hears of a size it
        // asked for itself at the next poll.
        resize(w.physical_width, w.physical_height);
        changed = true;
    }
    // Taken over without counting as a change, so a new override alone leaves apply_count_ as it
    // is.
    a.scale_factor_override = w.scale_factor_override;
    if (changed) ++apply_count_;
}

void HeadlessBackend::press_key(KeyCode code) {
    press_key(code, default_logical_key(code));
}

// Pressing a key that is already held replaces its remembered logical key and still queues a press
// that is not marked as a repeat.
void HeadlessBackend::press_key(KeyCode code, Key logical) {
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == code; });
    if (it == held_.end())
        held_.emplace_back(code, logical);
    else
        it->second = logical;
    // The move must come after `logical` was copied into held_.
    queue_.emplace_back(KeyboardInput{code, std::move(logical), ButtonState::Pressed, false});
}

// A key that is not held repeats with its default logical key and is not added to held_.
void HeadlessBackend::repeat_key(KeyCode code) {
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == code; });
    Key logical = it != held_.end() ? it->second : default_logical_key(code);
    queue_.emplace_back(KeyboardInput{code, std::move(logical), ButtonState::Pressed, true});
}

void HeadlessBackend::release_key(KeyCode code) {
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == code; });
    // The default serves a release without a press; the event is queued in that case too.
    Key logical = default_logical_key(code);
    if (it != held_.end()) {
        logical = it->second;
        held_.erase(it);
    }
    queue_.emplace_back(KeyboardInput{code, std::move(logical), ButtonState::Released, false});
}

// Both events land in the same queue, so one poll delivers press and release together.
void HeadlessBackend::tap_key(KeyCode code) {
    press_key(code);
    release_key(code);
}

namespace {

// The physical key that types ASCII `c` on a US layout without shift; none for the rest.
KeyCode key_for_char(char c) {
    // Both cases of a letter share one key: 'c' and 'C' are each 2 past the start and give
    // KeyCode::C.
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(int(KeyCode::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(int(KeyCode::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(int(KeyCode::Digit0) + (c - '0'));
    return KeyCode::Unidentified;
}

// Byte length of the UTF-8 sequence that starts with `lead`.
std::size_t utf8_len(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
    // 0xE, so three. A stray continuation byte counts as one, so the caller always moves forward.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

} // namespace

// Queues a press and a release for each UTF-8 sequence, without touching held_ except through the
// tap for a space. Sequences are not validated, and no shift key is sent: "Q" arrives as
// KeyCode::Q with the character "Q".
void HeadlessBackend::type_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // A sequence cut off at the end of the text is shortened to the bytes that are left.
        const std::size_t n =
            std::min(utf8_len(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string ch(text.substr(i, n));
        i += n;
        // A space is sent as the named key, as default_logical_key does, and not as a character.
        if (ch == " ") {
            tap_key(KeyCode::Space);
            continue;
        }
        // Punctuation and multi-byte characters have no key here, so only their logical key
        // carries the text.
        const KeyCode code = n == 1 ? key_for_char(ch[0]) : KeyCode::Unidentified;
        queue_.emplace_back(KeyboardInput{code, Key::character(ch), ButtonState::Pressed, false});
        queue_.emplace_back(KeyboardInput{code, Key::character(ch), ButtonState::Released, false});
    }
}

void HeadlessBackend::move_cursor(glm::vec2 physical_position) {
    queue_.emplace_back(CursorMoved{physical_position});
}

void HeadlessBackend::leave_window() {
    queue_.emplace_back(CursorLeft{});
}

void HeadlessBackend::press_mouse(MouseButton button) {
    queue_.emplace_back(MouseButtonEvent{button, ButtonState::Pressed});
}

void HeadlessBackend::release_mouse(MouseButton button) {
    queue_.emplace_back(MouseButtonEvent{button, ButtonState::Released});
}

// No cursor event is queued, so a click lands wherever earlier events left the cursor.
void HeadlessBackend::click(MouseButton button) {
    press_mouse(button);
    release_mouse(button);
}

void HeadlessBackend::scroll(float x, float y, MouseScrollUnit unit) {
    queue_.emplace_back(MouseWheel{unit, x, y});
}

void HeadlessBackend::set_focus(bool focused) {
    applied_.focused = focused;
    queue_.emplace_back(FocusChanged{focused});
}

// Stores the size before queuing the event, so once the app has taken it into its Window,
// apply_window finds both equal and does not resize again. The scale stays as it was, and a direct
// call does not raise apply_count_.
void HeadlessBackend::resize(std::uint32_t physical_width, std::uint32_t physical_height) {
    applied_.resolution.physical_width = physical_width;
    applied_.resolution.physical_height = physical_height;
    queue_.emplace_back(
        WindowResized{physical_width, physical_height, applied_.resolution.base_scale_factor});
}

// Only queues the request; the backend keeps accepting and delivering events afterwards.
void HeadlessBackend::request_close() {
    queue_.emplace_back(CloseRequested{});
}

} // namespace engine
