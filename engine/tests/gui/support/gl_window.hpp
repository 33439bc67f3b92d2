#pragma once
// A plain SDL window with a double-buffered OpenGL 3.3 core context, for tests that drive the
// renderer directly (no app, no platform backend). Read the back buffer before swap().

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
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
        const std::size_t row = std::size_t(w_) * 3;
        std::vector<std::uint8_t> px(row * std::size_t(h_)), out(px.size());
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w_, h_, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        for (int y = 0; y < h_; ++y)
            std::copy_n(&px[std::size_t(h_ - 1 - y) * row], row, &out[std::size_t(y) * row]);
        return out;
    }
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    const char* title_;
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace engine::test_support
