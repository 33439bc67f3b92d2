/*
 * Frame steps for callers that hold the input and window themselves: input is gathered before the
 * frame's work, and the window is updated, drawn and presented after it. Without GL, hooks and
 * present are skipped.
 */
#include "engine/platform/frame_loop.hpp"

namespace engine {

void poll_frame_input(WindowBackend& backend, FrameInput& input, Window& window) {
    InputEvents events;
    begin_input_frame(input);
    backend.poll_events(events);
    apply_input_events(events, input, window);
}

void finish_frame(WindowBackend& backend, const Window& window,
                  std::span<const RenderHook> render_hooks) {
    backend.apply_window(window);
    if (!backend.has_gl()) return;
    for (const RenderHook& hook : render_hooks)
        hook();
    backend.present();
}

} // namespace engine
