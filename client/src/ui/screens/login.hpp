#pragma once
// The login screen (AppState::Login): an account name, "Login", "Create Account", a
// "Remember Name" toggle kept in the options file, and "Back", which disconnects.

#include "engine/ecs/world.hpp"

namespace client::ui::screens::login {

// Marks the account name field.
struct AccountField {};
// Marks the inner dot of the "Remember Name" check box.
struct RememberDot {};

// Builds the login screen, prefilled with the remembered name; on entering AppState::Login.
void setup_login(engine::World& world);
// Buttons and Enter; every frame in AppState::Login.
void update_login(engine::World& world);
// Shows the dot while remember_name is on; every frame in AppState::Login.
void update_remember_dot(engine::World& world);

} // namespace client::ui::screens::login
