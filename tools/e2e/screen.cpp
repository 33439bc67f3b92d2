/*
 * Drives a game window from outside and judges its pictures. Screen sends pointer and key input
 * through xdotool commands and reads the window back as a PNG, both by way of shell. Checks are
 * closures over wanted pixels that return nothing when they hold and a reason otherwise, so they
 * nest freely and the innermost reason reaches the failure message. Screen::shows turns a Check
 * into an Effect, which wait_for polls; Screen::wait polls a Check itself because it also keeps
 * the picture.
 */
#include "screen.hpp"

#include "failure.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string where(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string describe(glm::u8vec4 px) {
    return std::to_string(px.r) + "," + std::to_string(px.g) + "," + std::to_string(px.b);
}

// A negative coordinate would wrap to a huge value in the unsigned cast, so it is clamped to 0.
// The far side is not clamped here; capture only guarantees screen_w by screen_h pixels.
glm::u8vec4 pixel(const engine::Screenshot& shot, Point p) {
    return shot.pixel(static_cast<std::uint32_t>(std::max(p.x, 0)),
                      static_cast<std::uint32_t>(std::max(p.y, 0)));
}

// Pixels of `area` that satisfy `pred`.
int count_in(const engine::Screenshot& shot, Rect area,
             const std::function<bool(glm::u8vec4)>& pred) {
    int n = 0;
    // Both edges are truncated and the far one is excluded: x = 10.5 with w = 4 covers columns 10
    // to 13.
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x)
            n += pred(pixel(shot, {x, y}));
    return n;
}

std::string area_text(Rect r) {
    return where(r.at(0, 0)) + "+" + std::to_string(static_cast<int>(r.w)) + "x" +
           std::to_string(static_cast<int>(r.h));
}

} // namespace

Rgb rgb(engine::Color c) {
    // Adding 0.5 rounds to nearest instead of down: 0.5 gives 128, not 127. Nothing clamps, so
    // channels are expected within 0 to 1.
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

Check colour_at(const std::string& what, Point p, Rgb want, int tol) {
    // Captures by copy, since the returned Check runs long after these arguments are gone.
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        const auto px = pixel(shot, p);
        if (std::abs(px.r - want.r) <= tol && std::abs(px.g - want.g) <= tol &&
            std::abs(px.b - want.b) <= tol)
            return std::nullopt;
        return what + " at " + where(p) + " shows " + describe(px) + ", not " +
               std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b);
    };
}

Check pixels_in(const std::string& what, Rect area, const std::string& kind,
                std::function<bool(glm::u8vec4)> pred, int count) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        const int n = count_in(shot, area, pred);
        if (n >= count) return std::nullopt;
        return what + ": " + std::to_string(n) + " " + kind + " pixels in " + area_text(area) +
               ", want " + std::to_string(count);
    };
}

Check no_pixels_in(const std::string& what, Rect area, const std::string& kind,
                   std::function<bool(glm::u8vec4)> pred) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        const int n = count_in(shot, area, pred);
        if (n == 0) return std::nullopt;
        return what + ": " + std::to_string(n) + " " + kind + " pixels in " + area_text(area) +
               ", want none";
    };
}

Check all_of(std::vector<Check> checks) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        for (const auto& c : checks)
            if (auto miss = c(shot)) return miss;
        return std::nullopt;
    };
}

// Stops at the first check that holds. An empty list never holds.
Check any_of(std::vector<Check> checks) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        std::string misses;
        for (const auto& c : checks) {
            auto miss = c(shot);
            if (!miss) return std::nullopt;
            misses += (misses.empty() ? "" : "; ") + *miss;
        }
        return "none of: " + misses;
    };
}

Check at_least(int n, std::vector<Check> checks) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        int held = 0;
        std::string misses;
        // Runs every check even once enough hold, so a failure message can list each miss.
        for (const auto& c : checks) {
            auto miss = c(shot);
            held += !miss;
            if (miss) misses += (misses.empty() ? "" : "; ") + *miss;
        }
        if (held >= n) return std::nullopt;
        return std::to_string(held) + " of " + std::to_string(checks.size()) + " hold, want " +
               std::to_string(n) + ": " + misses;
    };
}

// Holds as soon as one of the checks misses, not only when all of them do. An empty list never
// holds, because all_of accepts it.
Check none_of(std::vector<Check> checks) {
    return [=](const engine::Screenshot& shot) -> std::optional<std::string> {
        if (all_of(checks)(shot)) return std::nullopt;
        return std::string("the screen has not changed yet");
    };
}

// The spread between channels separates colour from grey: 120,100,70 passes with a spread of 50,
// while 200,200,200 has none.
bool colourful(glm::u8vec4 p) {
    const int hi = std::max({p.r, p.g, p.b});
    const int lo = std::min({p.r, p.g, p.b});
    return hi - lo > 40 && hi > 70;
}
bool bright(glm::u8vec4 p) {
    return std::min({p.r, p.g, p.b}) > 150;
}
bool green_text(glm::u8vec4 p) {
    return p.g > 120 && p.g > p.r + 50 && p.g > p.b + 50;
}
// Looser than green_text: 110,85,80 passes here but not there.
bool grass(glm::u8vec4 p) {
    return p.g > 100 && p.g > p.r + 20 && p.g > p.b + 20;
}
// Green is not compared, so 60,180,150 counts as water and as grass too.
bool water(glm::u8vec4 p) {
    return p.b > 120 && p.b > p.r + 20;
}

std::optional<std::string> shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    // The exit status is needed, so the pipe is closed by hand; release keeps the deleter from
    // closing it a second time. A non-zero status discards the output already read, and that is
    // also how a command cut off by `timeout` ends up as none.
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

void wait_for(const std::string& what, const Effect& effect, std::chrono::seconds timeout) {
    const auto until = Clock::now() + timeout;
    std::optional<std::string> miss;
    while ((miss = effect())) {
        // The deadline is looked at only after a miss, so the effect is tried at least once, and a
        // slow try that holds after the deadline still counts.
        if (Clock::now() > until) fail(what + ": " + *miss);
        std::this_thread::sleep_for(50ms);
    }
}

Screen::Screen(std::string window_id, fs::path artifacts)
    : id_(std::move(window_id)), dir_(std::move(artifacts)) {}

void Screen::xdo(const std::string& args) {
    if (!shell("timeout 10 xdotool " + args)) fail("xdotool " + args + " failed");
}

void Screen::move(Point p) {
    xdo("mousemove --window " + id_ + " " + std::to_string(p.x) + " " + std::to_string(p.y));
}
// Names no window, so the press lands wherever the pointer is; move has to come first.
void Screen::press(int button) {
    xdo("mousedown " + std::to_string(button));
}
void Screen::release(int button) {
    xdo("mouseup " + std::to_string(button));
}
void Screen::park() {
    move({5, 5});
}
void Screen::key(const std::string& name) {
    xdo("key " + name);
}
void Screen::type(const std::string& text) {
    xdo("type '" + text + "'");
}

void Screen::click(Point p, const std::string& what, const Effect& effect, int button) {
    move(p);
    press(button);
    // The button is still down here, so the effect must be one that the press alone brings about;
    // one that needs the release would run into the deadline.
    wait_for(what, effect);
    release(button);
    park();
}

std::optional<engine::Screenshot> Screen::capture() {
    // Each capture overwrites this same file, and the `run` directory must already exist.
    const fs::path file = dir_ / "run" / "capture.png";
    if (!shell("timeout 10 import -window " + id_ + " '" + file.string() + "'"))
        return std::nullopt;
    auto shot = engine::read_png(file.string());
    // A smaller picture counts as not taken, so checks can rely on the full layout size.
    if (!shot || shot->width < static_cast<std::uint32_t>(screen_w) ||
        shot->height < static_cast<std::uint32_t>(screen_h))
        return std::nullopt;
    return shot;
}

Effect Screen::shows(Check check) {
    // Holds a pointer to this Screen, which must outlive the Effect; the check is copied.
    return [this, check]() -> std::optional<std::string> {
        auto shot = capture();
        if (!shot) return std::string("no picture taken");
        return check(*shot);
    };
}

engine::Screenshot Screen::wait(const std::string& what, const Check& check,
                                const std::string& save_as, std::chrono::seconds timeout) {
    const auto from = Clock::now();
    const auto until = from + timeout;
    std::string miss = "no picture taken";
    std::optional<engine::Screenshot> last;
    for (;;) {
        // A failed capture is simply retried, leaving the previous picture and reason in place for
        // the failure report.
        if (auto shot = capture()) {
            last = std::move(shot);
            auto m = check(*last);
            if (!m) break;
            miss = *m;
        }
        if (Clock::now() > until) {
            if (last) engine::write_png((dir_ / "failed.png").string(), *last);
            fail(what + ": " + miss);
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!save_as.empty()) {
        const fs::path file = dir_ / (save_as + ".png");
        engine::write_png(file.string(), *last);
        const auto waited = std::chrono::duration<double>(Clock::now() - from).count();
        char after[32];
        std::snprintf(after, sizeof after, "%.1f s", waited);
        log(what + ": as expected after " + after + ", saved " + file.string());
    }
    // The loop is left by break only after a capture was stored, so a picture is present here.
    return *last;
}

} // namespace e2e
