#pragma once
// Application-exit message: writing one ends the frame loop after the current frame.

namespace engine {

/// Request to end the application; code 0 is success.
struct AppExit {
    int code = 0;

    /// A successful exit.
    static AppExit success() { return {}; }
    /// A failed exit with a non-zero code.
    static AppExit error(int code) { return {code == 0 ? 1 : code}; }
    /// True when code is 0.
    bool is_success() const { return code == 0; }
};

} // namespace engine
