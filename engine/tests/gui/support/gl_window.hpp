#pragma once
// A plain SDL window with a double-buffered OpenGL 3.3 core context, for tests that drive the
// renderer directly (no app, no platform backend). Read the back buffer before swap().

#include "engine/platform/screenshot.hpp"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::test_support {

class GlWindow {
public:
    GlWindow(const char* title, int width, int height) : title_(title), w_(width), h_(height) {}
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Opens the window and makes its context current; false when there is no display or GL 3.3.
    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow(title_, 0, 0, w_, h_, SDL_WINDOW_OPENGL);
        if (!window_) return false;
        context_ = SDL_GL_CreateContext(window_);
        return context_ != nullptr;
    }
    ~GlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    // The back buffer, rows top to bottom, RGB.
    std::vector<std::uint8_t> read() const {
        const Screenshot shot = read_framebuffer(std::uint32_t(w_), std::uint32_t(h_));
        std::vector<std::uint8_t> rgb;
        rgb.reserve(shot.rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < shot.rgba.size(); i += 4)
            rgb.insert(rgb.end(), shot.rgba.begin() + std::ptrdiff_t(i),
                       shot.rgba.begin() + std::ptrdiff_t(i + 3));
        return rgb;
    }
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    const char* title_;
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace engine::test_support
