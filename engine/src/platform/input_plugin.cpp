/*
 * Registers button-input resources for keys and mouse buttons, plus message types for keyboard and
 * mouse wheel input, with the app.
 */
#include "engine/platform/input_plugin.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "engine/platform/mouse_wheel.hpp"

namespace engine {

void InputPlugin::build(App& app) {
    app.init_resource<ButtonInput<KeyCode>>();
    app.init_resource<ButtonInput<MouseButton>>();
    app.add_message<KeyboardInput>();
    app.add_message<MouseWheel>();
}

} // namespace engine
