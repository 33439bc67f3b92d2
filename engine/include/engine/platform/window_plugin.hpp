#pragma once

#include "engine/app/app.hpp"
#include "engine/platform/window.hpp"

#include <optional>

namespace engine {

// Marks the entity of the primary window (the one `Window` the app draws to).
struct PrimaryWindow {};

// Spawns the primary window entity (`Window` + `PrimaryWindow`) when added, and makes
// `app.run()` open it with SDL2 and drive the frame loop until an `AppExit` (closing the
// window writes one). Changes systems make to the `Window` are applied to the live window
// after each update. Tests step frames with `HeadlessApp` instead of calling run().
struct WindowPlugin {
    Window primary_window;

    void build(App& app);
};

// The primary window's entity; none when there is none or more than one.
std::optional<Entity> primary_window(World& world);

} // namespace engine
