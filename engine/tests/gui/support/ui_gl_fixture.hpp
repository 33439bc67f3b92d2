/*
 * Gives each test its own GL context and an offscreen colour target, then lets it read pixels back
 * and compare or save them. SetUp leaves the framebuffer bound, so drawing lands there as long as
 * the test binds nothing else, and read_pixels reads whatever is bound for reading at that moment.
 * The array it returns is what save_png and at expect: kWidth by kHeight, four bytes per pixel,
 * top row first.
 */
#pragma once

// Test fixture: a hidden SDL2 window with an OpenGL 3.3 core context and an offscreen RGBA8
// framebuffer of the window's size, plus a PNG screenshot of that framebuffer.

#include "gui/support/artifacts.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::ui::testing {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // GTEST_SKIP and the ASSERT macros return from here at once; gtest then leaves out the test
    // body but still runs TearDown, which may find only some of the members set.
    void SetUp() override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("ui test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();

        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        // The null pointer allocates storage without filling it, so a test must clear before it
        // relies on a background colour.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }

    // GL objects go first because deleting them needs the current context, and the context goes
    // before its window.
    void TearDown() override {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Reads the framebuffer top row first (RGBA).
    std::vector<std::uint8_t> read_pixels() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth * kHeight * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<std::uint8_t> flipped(px.size());
        const std::size_t row = static_cast<std::size_t>(kWidth * 4);
        // GL returns the bottom row first, so output row 0 is copied from row 479 and row 479 from
        // row 0.
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&px[static_cast<std::size_t>(kHeight - 1 - y) * row], row,
                        &flipped[static_cast<std::size_t>(y) * row]);
        return flipped;
    }

    // Writes the framebuffer to a PNG under the build folder's artifacts/.
    std::string save_png(const std::vector<std::uint8_t>& px, const std::string& name) {
        const std::string path = (test_support::artifacts_dir() / name).string();
        stbi_write_png(path.c_str(), kWidth, kHeight, 4, px.data(), kWidth * 4);
        return path;
    }

    // Needs x below kWidth and y below kHeight, as nothing checks them. Pixel (3, 2) starts at
    // byte (2 * 640 + 3) * 4 = 5132.
    static std::array<int, 4> at(const std::vector<std::uint8_t>& px, int x, int y) {
        const std::size_t i = static_cast<std::size_t>((y * kWidth + x) * 4);
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0;
    GLuint color_ = 0;
};

} // namespace engine::ui::testing
