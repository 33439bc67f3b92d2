#pragma once
// The character creation screen (AppState::CreateCharacter): a name and "Create" (class
// always "Warrior"), or "Back" to the list.

#include "engine/ecs/world.hpp"

#include <string_view>

namespace client::ui::screens::create {

// Marks the character name field.
struct CharNameField {};

inline constexpr std::string_view character_class = "Warrior";

// Builds the creation screen; on entering AppState::CreateCharacter.
void setup_create_character(engine::World& world);
// "Create" and "Back"; every frame in AppState::CreateCharacter.
void update_create_character(engine::World& world);

} // namespace client::ui::screens::create
