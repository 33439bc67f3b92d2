#pragma once
// The real game window on the X display: pointer and keys through xdotool, pictures through
// ImageMagick's `import`, and checks on chosen pixels of those pictures.
//
// Nothing here sleeps for a fixed time: every wait captures again until its check holds or its
// deadline passes. A click holds the button down until its effect shows, so the game has seen
// the press before the pointer moves on.

#include "engine/core/color.hpp"
#include "engine/platform/screenshot.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

inline constexpr int screen_w = 1920;
inline constexpr int screen_h = 1080;
// Every wait's deadline unless a step gives its own: generous, for a loaded machine.
inline constexpr std::chrono::seconds patience{60};

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// 8-bit sRGB of a colour.
Rgb rgb(engine::Color c);

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Point centre() const { return at(w / 2, h / 2); }
    // The point `dx`, `dy` from the top-left corner.
    Point at(float dx, float dy) const {
        return {static_cast<int>(x + dx), static_cast<int>(y + dy)};
    }
    Rect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// A condition on a picture: none when it holds, else what is wrong.
using Check = std::function<std::optional<std::string>(const engine::Screenshot&)>;
// A condition on anything (a picture, the server's record, the observer): none when it holds.
using Effect = std::function<std::optional<std::string>()>;

// The pixel at `p` shows `want` (each channel within `tol`).
Check colour_at(const std::string& what, Point p, Rgb want, int tol = 6);
// At least `count` pixels of `area` satisfy `pixel`; `kind` names them for the message.
Check pixels_in(const std::string& what, Rect area, const std::string& kind,
                std::function<bool(glm::u8vec4)> pixel, int count);
// No pixel of `area` satisfies `pixel`.
Check no_pixels_in(const std::string& what, Rect area, const std::string& kind,
                   std::function<bool(glm::u8vec4)> pixel);
// Every check holds.
Check all_of(std::vector<Check> checks);
// At least one check holds.
Check any_of(std::vector<Check> checks);
// At least `n` of the checks hold.
Check at_least(int n, std::vector<Check> checks);
// The check fails (for "this screen is gone").
Check none_of(std::vector<Check> checks);

// Pixel kinds.
bool colourful(glm::u8vec4 p); // an item icon's colours, not grey text or panels
bool bright(glm::u8vec4 p);    // light text
bool green_text(glm::u8vec4 p);
bool grass(glm::u8vec4 p);
bool water(glm::u8vec4 p);

class Screen {
public:
    Screen(std::string window_id, std::filesystem::path artifacts);

    void move(Point p);
    void press(int button = 1);
    void release(int button = 1);
    // Moves the pointer to a corner where it hovers nothing.
    void park();
    void key(const std::string& name);
    void type(const std::string& text);

    // Moves to `p`, presses `button`, waits for `effect`, releases and parks the pointer.
    void click(Point p, const std::string& what, const Effect& effect, int button = 1);

    // A fresh picture of the window; none when it cannot be taken.
    std::optional<engine::Screenshot> capture();
    // `check` on a fresh picture, as an effect.
    Effect shows(Check check);
    // Waits until `check` holds; saves that picture as `save_as`.png when named. Fails with the
    // last reason after `timeout`.
    engine::Screenshot wait(const std::string& what, const Check& check,
                            const std::string& save_as = "",
                            std::chrono::seconds timeout = patience);

private:
    void xdo(const std::string& args);

    std::string id_;
    std::filesystem::path dir_;
};

// Waits until `effect` holds; fails with its last reason after `timeout`.
void wait_for(const std::string& what, const Effect& effect,
              std::chrono::seconds timeout = patience);

// The output of a shell command (bounded by `timeout` in the command), or none on failure.
std::optional<std::string> shell(const std::string& command);

} // namespace e2e
