#pragma once

#include "engine/app/app.hpp"

namespace engine {

// Input resources and messages: `ButtonInput<KeyCode>` (physical keys),
// `ButtonInput<MouseButton>`, and the messages `KeyboardInput` and `MouseWheel`. The frame
// runner fills them from the backend's events before each update; the cursor position is on
// the primary `Window`.
struct InputPlugin {
    void build(App& app);
};

} // namespace engine
