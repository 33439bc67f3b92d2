/*
 * Records a time stamp and the main thread's CPU use for each frame seen as window damage, and
 * sums up the frames after a given mark. start prepares the X connection and the damage object,
 * then a thread runs the event loop and appends to frames_. count and since may be called from
 * other threads, because lock_ guards that list.
 */
#include "frame_watch.hpp"

#include "process_probe.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace hostile_gl {
namespace {

// Damage this close after a frame belongs to the same swap (a large image may arrive in parts).
constexpr auto same_frame = std::chrono::milliseconds(1);

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

} // namespace

std::unique_ptr<FrameWatch> FrameWatch::start(const std::string& window, pid_t pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    int error_base = 0;
    std::unique_ptr<FrameWatch> w(new FrameWatch);
    w->display_ = d;
    // Returning here destroys the watch, whose destructor closes the display; no thread has been
    // started to join.
    if (!XDamageQueryExtension(d, &w->event_base_, &error_base)) return nullptr;
    const Window win = std::strtoul(window.c_str(), nullptr, 0);
    w->damage_ = XDamageCreate(d, win, XDamageReportNonEmpty);
    XSync(d, False);
    w->pid_ = pid;
    // Started last, because run reads the display, damage, event base and pid without the lock.
    w->thread_ = std::thread([p = w.get()] { p->run(); });
    return w;
}

FrameWatch::~FrameWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(dpy(display_));
}

void FrameWatch::run() {
    Display* d = dpy(display_);
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    while (!stop_) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != event_base_ + XDamageNotify) continue;
            // Taking the damage away asks for the next report.
            XDamageSubtract(d, damage_, None, None);
            const auto now = Clock::now();
            const double cpu = main_thread_cpu(pid_).value_or(0.0);
            std::lock_guard<std::mutex> g(lock_);
            // Measured from the last recorded frame: with damage at 10.0, 10.6 and 11.2 ms, the
            // second is dropped and the third is a new frame.
            if (!frames_.empty() && now - frames_.back().at < same_frame) continue;
            frames_.push_back({now, cpu});
        }
        XFlush(d);
        // The 50 ms timeout lets the loop notice stop_ even when no event comes.
        poll(&fd, 1, 50);
    }
}

std::size_t FrameWatch::count() const {
    std::lock_guard<std::mutex> g(lock_);
    return frames_.size();
}

FramesSince FrameWatch::since(std::size_t mark) const {
    std::lock_guard<std::mutex> g(lock_);
    FramesSince s;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::vector<double> cpu;
    // Each interval needs a frame before it, so index 0 is skipped. With mark 3 and five frames,
    // the intervals end at frames 3 and 4.
    for (std::size_t i = std::max<std::size_t>(mark, 1); i < frames_.size(); ++i) {
        s.longest_wall = std::max(s.longest_wall, seconds(frames_[i].at - frames_[i - 1].at));
        cpu.push_back(frames_[i].cpu - frames_[i - 1].cpu);
    }
    if (!cpu.empty()) {
        s.longest_cpu = *std::max_element(cpu.begin(), cpu.end());
        s.over_250ms_cpu = static_cast<int>(
            std::count_if(cpu.begin(), cpu.end(), [](double c) { return c > 0.25; }));
        std::nth_element(cpu.begin(), cpu.begin() + cpu.size() / 2, cpu.end());
        // For an even count this is the upper middle value: of four, the third smallest.
        s.median_cpu = cpu[cpu.size() / 2];
    }
    s.frames = static_cast<int>(frames_.size() - std::min(mark, frames_.size()));
    if (!frames_.empty()) {
        // Counts the wait still going on, so a window that has stopped presenting shows up before
        // its next frame.
        s.longest_wall = std::max(s.longest_wall, seconds(Clock::now() - frames_.back().at));
        if (const auto cpu = main_thread_cpu(pid_))
            s.longest_cpu = std::max(s.longest_cpu, *cpu - frames_.back().cpu);
    }
    return s;
}

} // namespace hostile_gl
