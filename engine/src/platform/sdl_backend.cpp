/*
 * Opens an SDL window with an OpenGL 3.3 core context and carries state both ways between it and
 * the engine. poll_events turns SDL events into engine events, sending all but quit and window
 * events through the translator, and apply_window passes a changed title, size or mode on to SDL.
 * Both use the applied record, so that only differences lead to SDL calls. Polled events should
 * reach the caller's window before apply_window sees it, or a user's resize would look like a
 * request for the old size.
 */
#include "engine/platform/sdl_backend.hpp"

#include "platform/sdl_events.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SdlEventTranslator translator;
    // The live window as last requested or reported, to tell systems' changes apart.
    Window applied;
    bool first_poll = true;
    // False when the driver refused each interval tried for the last requested mode.
    bool present_mode_taken = false;

    // The context goes before its window, and both before the subsystem. The null checks let open
    // return early with a half-built Impl; since Impl is created only after a successful init, the
    // quit has an init to match.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Reads the drawable size and scale from SDL as one resize event.
    WindowResized size_event() const {
        int dw = 0, dh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        SDL_GetWindowSize(window, &ww, &wh);
        // A drawable 2880 pixels wide in a window 1440 points wide gives 2.0. A zero width gives
        // 1.0 instead of a division by zero.
        const float scale = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
        return WindowResized{static_cast<std::uint32_t>(dw), static_cast<std::uint32_t>(dh), scale};
    }

    // Recording the reported size keeps apply_window from sending it back as a change. The
    // translator gets the new scale here too, before it converts later mouse positions.
    void push_size(InputEvents& out) {
        WindowResized r = size_event();
        applied.resolution.physical_width = r.physical_width;
        applied.resolution.physical_height = r.physical_height;
        applied.resolution.base_scale_factor = r.base_scale_factor;
        translator.pixels_per_point = r.base_scale_factor;
        out.emplace_back(r);
    }
};

namespace {

// Sets the swap interval for `mode`, adaptive vsync where the driver has it; false if the
// driver offers no swap control (then presentation stays as the driver has it).
bool set_present_mode(PresentMode mode) {
    if (mode == PresentMode::AutoNoVsync) return SDL_GL_SetSwapInterval(0) == 0;
    // -1 asks for adaptive vsync; a driver that refuses it is asked for plain vsync with 1.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

// Switches between windowed and borderless fullscreen on the window's current display.
void set_mode(SDL_Window* w, WindowMode mode) {
    SDL_SetWindowFullscreen(w, mode == WindowMode::BorderlessFullscreen
                                   ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP)
                                   : 0u);
}

// Window size in SDL points for a physical size at `scale`.
int points(std::uint32_t physical, float scale) {
    // Adding 0.5 rounds to the nearest point: 1600 at 1.5 is 1066.67, which gives 1067. A scale of
    // zero or less counts as 1.
    return static_cast<int>(static_cast<float>(physical) / (scale > 0.0f ? scale : 1.0f) + 0.5f);
}

} // namespace

SdlOpenResult SdlBackend::open(const Window& window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, SDL_GetError()};
    auto impl = std::make_unique<Impl>();

    // SDL uses these when it creates the window and the context, so they have to be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);

    // The display's factor is unknown until the window exists; the override only maps
    // physical to logical pixels and does not change the requested physical size.
    const float scale = window.resolution.base_scale_factor;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window.mode == WindowMode::BorderlessFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = points(window.resolution.physical_width, scale);
    const int h = points(window.resolution.physical_height, scale);
    impl->window = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        // Some visuals lack an sRGB-capable framebuffer; drawing does not need one.
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
        impl->window = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!impl->window) return {nullptr, SDL_GetError()};

    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) return {nullptr, SDL_GetError()};
    if (SDL_GL_MakeCurrent(impl->window, impl->context) != 0) return {nullptr, SDL_GetError()};
    // epoxy reports version 3.3 as 33 and can only ask once a context is current.
    if (epoxy_gl_version() < 33) return {nullptr, "OpenGL 3.3 core is not available"};

    impl->present_mode_taken = set_present_mode(window.present_mode);
    // Character keys get their typed text from text input events.
    SDL_StartTextInput();
    // The baseline for apply_window; the first poll replaces its size and scale with what SDL
    // reports.
    impl->applied = window;
    return {std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl))), {}};
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() = default;

void SdlBackend::poll_events(InputEvents& out) {
    Impl& s = *impl_;
    // SDL may have granted another size than the one asked for, so the first poll reports size and
    // focus without waiting for an event.
    if (s.first_poll) {
        s.first_poll = false;
        s.push_size(out);
        const bool focused = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
        out.emplace_back(FocusChanged{focused});
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            s.translator.flush(out);
            out.emplace_back(CloseRequested{});
            continue;
        }
        if (e.type != SDL_WINDOWEVENT) {
            s.translator.translate(e, out);
            continue;
        }
        // A key press still waiting for its text must go out ahead of the window event. Behind a
        // focus loss it would follow the release of all keys and leave its key pressed.
        s.translator.flush(out);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.emplace_back(CloseRequested{});
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.emplace_back(CursorLeft{});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.emplace_back(FocusChanged{true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.emplace_back(FocusChanged{false});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            s.push_size(out);
            break;
        default:
            break;
        }
    }
    // Has to follow the loop: it decides whether a press that got no text in this poll waits for
    // another.
    s.translator.end_poll(out);
}

void SdlBackend::apply_window(const Window& wanted) {
    Impl& s = *impl_;
    Window& a = s.applied;
    if (wanted.title != a.title) {
        SDL_SetWindowTitle(s.window, wanted.title.c_str());
        a.title = wanted.title;
    }
    const auto& wr = wanted.resolution;
    if (wr.physical_width != a.resolution.physical_width ||
        wr.physical_height != a.resolution.physical_height) {
        // Leaves the fullscreen size alone; becomes the size to return to when windowed.
        SDL_SetWindowSize(s.window, points(wr.physical_width, a.resolution.base_scale_factor),
                          points(wr.physical_height, a.resolution.base_scale_factor));
        // Stored as requested; a later size event overwrites it with the size SDL reports.
        a.resolution.physical_width = wr.physical_width;
        a.resolution.physical_height = wr.physical_height;
    }
    if (wanted.mode != a.mode) {
        set_mode(s.window, wanted.mode);
        a.mode = wanted.mode;
    }
    if (wanted.present_mode != a.present_mode) {
        // The mode is recorded even when refused, so later calls do not retry it;
        // present_mode_taken tells the outcome.
        s.present_mode_taken = set_present_mode(wanted.present_mode);
        a.present_mode = wanted.present_mode;
    }
}

void SdlBackend::present() {
    SDL_GL_SwapWindow(impl_->window);
}

// Asks SDL on each call, so the answer can be newer than the last polled size.
std::uint32_t SdlBackend::drawable_width() const {
    return impl_->size_event().physical_width;
}

std::uint32_t SdlBackend::drawable_height() const {
    return impl_->size_event().physical_height;
}

int SdlBackend::swap_interval() const {
    return SDL_GL_GetSwapInterval();
}

WindowMode SdlBackend::live_mode() const {
    const Uint32 f = SDL_GetWindowFlags(impl_->window);
    // The desktop fullscreen flag spans more than one bit and shares one with plain fullscreen, so
    // the whole mask has to match.
    return (f & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP
               ? WindowMode::BorderlessFullscreen
               : WindowMode::Windowed;
}

bool SdlBackend::present_mode_taken() const {
    return impl_->present_mode_taken;
}

std::string SdlBackend::live_title() const {
    return SDL_GetWindowTitle(impl_->window);
}

} // namespace engine
