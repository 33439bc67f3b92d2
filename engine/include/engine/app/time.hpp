#pragma once
// Frame clock resource. App advances it at the start of every frame, from a monotonic clock
// by default (the first frame has delta 0) or by a fixed step set with App::set_time_step
// (tests). Values are 32-bit floats; elapsed is accumulated in double to avoid drift.

namespace engine {

/// Time of the current frame.
struct Time {
    float delta_secs = 0.0f;   // seconds since the previous frame
    float elapsed_secs = 0.0f; // seconds since the first frame
    double elapsed_secs_f64 = 0.0;

    /// Advances by dt seconds.
    void advance(double dt) {
        elapsed_secs_f64 += dt;
        delta_secs = static_cast<float>(dt);
        elapsed_secs = static_cast<float>(elapsed_secs_f64);
    }
};

} // namespace engine
