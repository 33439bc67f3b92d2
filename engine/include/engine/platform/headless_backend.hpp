#pragma once

#include "engine/platform/backend.hpp"

#include <string_view>

namespace engine {

// The logical key a US layout gives a physical key without modifiers: letters lowercase,
// digits and punctuation as characters, the rest named.
Key default_logical_key(KeyCode code);

// A virtual window of a set size with no GL, for tests. Tests inject input with the methods
// below; each call queues the events a real keyboard or mouse would produce, and the next
// poll_events() hands them over in order.
class HeadlessBackend final : public WindowBackend {
public:
    // A virtual window of `physical_width` x `physical_height` at display scale `scale`.
    HeadlessBackend(std::uint32_t physical_width, std::uint32_t physical_height,
                    float scale = 1.0f);

    void poll_events(InputEvents& out) override;
    void apply_window(const Window& wanted) override;
    void present() override {}
    bool has_gl() const override { return false; }

    // Presses `code` with the logical key a US layout gives it.
    void press_key(KeyCode code);
    // Presses `code` with an explicit logical key.
    void press_key(KeyCode code, Key logical);
    // Sends an automatic repeat of the held `code`.
    void repeat_key(KeyCode code);
    // Releases `code`.
    void release_key(KeyCode code);
    // Press and release of `code`.
    void tap_key(KeyCode code);
    // Types UTF-8 `text`: per character a press and a release; a space comes as the named
    // Space key, ASCII letters and digits carry their physical key, anything else none.
    void type_text(std::string_view text);

    // Moves the cursor to `physical_position` (pixels from the top-left corner).
    void move_cursor(glm::vec2 physical_position);
    // Moves the cursor out of the window.
    void leave_window();
    // Presses a mouse button.
    void press_mouse(MouseButton button);
    // Releases a mouse button.
    void release_mouse(MouseButton button);
    // Press and release of a mouse button.
    void click(MouseButton button);
    // Turns the wheel by (`x`, `y`) in `unit`.
    void scroll(float x, float y, MouseScrollUnit unit = MouseScrollUnit::Line);
    // Gives or takes keyboard focus.
    void set_focus(bool focused);
    // Resizes the virtual window (as a user dragging its border would).
    void resize(std::uint32_t physical_width, std::uint32_t physical_height);
    // Asks to close the window, as the title bar's close button would.
    void request_close();

    // The live window's state: last applied requests and reported size.
    const Window& applied() const { return applied_; }
    // How many times apply_window found something to change.
    int apply_count() const { return apply_count_; }

private:
    InputEvents queue_;
    Window applied_;
    int apply_count_ = 0;
    // Logical keys given at press time, echoed on release and repeat.
    std::vector<std::pair<KeyCode, Key>> held_;
};

} // namespace engine
