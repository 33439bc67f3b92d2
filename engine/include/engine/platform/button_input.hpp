#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace engine {

// Held / just-pressed / just-released state of a set of buttons (keys, mouse buttons).
// The input step calls clear() at the start of each frame and then press()/release() for the
// frame's events, so just_* answer for exactly one frame. A repeated press of a held button
// is not a new just-press.
template <class T>
class ButtonInput {
public:
    // Marks `b` held; it counts as just pressed only if it was not held already.
    void press(T b) {
        if (contains(pressed_, b)) return;
        pressed_.push_back(b);
        just_pressed_.push_back(b);
    }

    // Marks `b` released; it counts as just released only if it was held.
    void release(T b) {
        auto it = std::find(pressed_.begin(), pressed_.end(), b);
        if (it == pressed_.end()) return;
        pressed_.erase(it);
        just_released_.push_back(b);
    }

    // Releases every held button (focus lost), each counting as just released.
    void release_all() {
        for (T b : pressed_)
            just_released_.push_back(b);
        pressed_.clear();
    }

    // True while `b` is held.
    bool pressed(T b) const { return contains(pressed_, b); }
    // True in the frame in which `b` went down.
    bool just_pressed(T b) const { return contains(just_pressed_, b); }
    // True in the frame in which `b` went up.
    bool just_released(T b) const { return contains(just_released_, b); }

    // True while any of `bs` is held.
    bool any_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return pressed(b); });
    }
    // True if any of `bs` went down this frame.
    bool any_just_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return just_pressed(b); });
    }

    // Held buttons, in the order they went down.
    std::span<const T> get_pressed() const { return pressed_; }
    // Buttons that went down this frame.
    std::span<const T> get_just_pressed() const { return just_pressed_; }
    // Buttons that went up this frame.
    std::span<const T> get_just_released() const { return just_released_; }

    // Forgets this frame's just-pressed and just-released sets; held buttons stay held.
    void clear() {
        just_pressed_.clear();
        just_released_.clear();
    }

    // Forgets everything, held buttons included, without reporting releases.
    void reset_all() {
        pressed_.clear();
        clear();
    }

private:
    static bool contains(const std::vector<T>& v, T b) {
        return std::find(v.begin(), v.end(), b) != v.end();
    }

    // A handful of buttons at most are down at once: linear search beats hashing here.
    std::vector<T> pressed_;
    std::vector<T> just_pressed_;
    std::vector<T> just_released_;
};

} // namespace engine
