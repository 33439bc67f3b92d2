/*
 * Folds a batch of input events into the frame's input state and the window record.
 * begin_input_frame empties what the previous frame gathered, so it has to run before
 * apply_input_events, which walks the batch in order. Key, button and wheel events go to the
 * input, while cursor, focus and resize events update the window; losing focus touches both.
 */
#include "engine/platform/input_state.hpp"

#include <type_traits>

namespace engine {

void begin_input_frame(FrameInput& input) {
    input.keys.clear();
    input.mouse_buttons.clear();
    input.keyboard.clear();
    input.wheel.clear();
}

namespace {

// True if `p` lies inside the window's drawable area.
bool inside(const Window& w, glm::vec2 p) {
    // The left and top borders count as inside, the right and bottom ones do not: at width 800, x
    // = 799.5 is inside and x = 800 is outside.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(w.resolution.physical_width) &&
           p.y < static_cast<float>(w.resolution.physical_height);
}

} // namespace

void apply_input_events(const InputEvents& events, FrameInput& input, Window& window) {
    for (const InputEvent& ev : events) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, KeyboardInput>) {
                    if (e.state == ButtonState::Pressed)
                        input.keys.press(e.key_code);
                    else
                        input.keys.release(e.key_code);
                    // The key state receives just the key code, so the whole event, with its text
                    // and repeat flag, is kept here too.
                    input.keyboard.push_back(e);
                } else if constexpr (std::is_same_v<E, MouseButtonEvent>) {
                    if (e.state == ButtonState::Pressed)
                        input.mouse_buttons.press(e.button);
                    else
                        input.mouse_buttons.release(e.button);
                } else if constexpr (std::is_same_v<E, CursorMoved>) {
                    // A held button keeps reporting motion past the border; outside is none.
                    if (inside(window, e.physical_position))
                        window.physical_cursor_position = e.physical_position;
                    else
                        window.physical_cursor_position.reset();
                } else if constexpr (std::is_same_v<E, CursorLeft>) {
                    window.physical_cursor_position.reset();
                } else if constexpr (std::is_same_v<E, MouseWheel>) {
                    input.wheel.push_back(e);
                } else if constexpr (std::is_same_v<E, FocusChanged>) {
                    window.focused = e.focused;
                    // Keys still held are released here, so none stays down if its key-up never
                    // arrives.
                    if (!e.focused) input.keys.release_all();
                } else if constexpr (std::is_same_v<E, WindowResized>) {
                    // Cursor events later in the same batch are tested against this new size.
                    window.resolution.physical_width = e.physical_width;
                    window.resolution.physical_height = e.physical_height;
                    window.resolution.base_scale_factor = e.base_scale_factor;
                } else if constexpr (std::is_same_v<E, CloseRequested>) {
                    input.close_requested = true;
                }
            },
            ev);
    }
}

} // namespace engine
