#pragma once
// The settings screen (AppState::Settings): fullscreen, vertical sync and the frame limit.
// Every change is saved at once and applied to the primary window at once; "Back" returns to
// the state held in SettingsReturn.

#include "engine/ecs/world.hpp"

#include <cstdint>
#include <string>

namespace client::ui::screens::settings {

// Marks the text showing the frame limit.
struct SettingsValuesText {};

inline constexpr std::uint32_t frame_limit_step = 10;
inline constexpr std::uint32_t frame_limit_min = 30;
inline constexpr std::uint32_t frame_limit_max = 360;

// The limit after "-": 10 less (0 below 10), never under 30.
std::uint32_t frame_limit_down(std::uint32_t limit);
// The limit after "+": 10 more without overflow, never over 360.
std::uint32_t frame_limit_up(std::uint32_t limit);
// "Fullscreen: On" and the like.
std::string toggle_caption(std::string_view name, bool on);
// "Frame Limit: 240".
std::string frame_limit_caption(std::uint32_t limit);

// Builds the settings screen; on entering AppState::Settings.
void setup_settings(engine::World& world);
// Applies the buttons: options, file, window, "Back"; every frame in AppState::Settings.
void update_settings(engine::World& world);
// Keeps the captions in step with Options; every frame in AppState::Settings.
void update_settings_labels(engine::World& world);

} // namespace client::ui::screens::settings
