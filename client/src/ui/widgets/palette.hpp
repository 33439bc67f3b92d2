/*
 * Compile-time sRGB constants that screens and widgets include, so a colour changed here changes
 * wherever it is used. Channels run from 0 to 1, and being inline lets several sources include
 * them without duplicate definitions.
 */
#pragma once
// The colours shared by the pre-game screens.

#include "engine/core/color.hpp"

namespace client::ui::widgets {

inline constexpr engine::Color screen_background = engine::Color::srgb(0.1f, 0.1f, 0.15f);
inline constexpr engine::Color text_colour = engine::Color::srgb(0.95f, 0.95f, 0.95f);
inline constexpr engine::Color button_idle = engine::Color::srgb(0.25f, 0.28f, 0.30f);
inline constexpr engine::Color button_hovered = engine::Color::srgb(0.35f, 0.40f, 0.42f);
inline constexpr engine::Color button_pressed = engine::Color::srgb(0.2f, 0.6f, 0.7f);
inline constexpr engine::Color field_background = engine::Color::srgb(0.15f, 0.15f, 0.18f);
inline constexpr engine::Color field_focus_border = engine::Color::srgb(0.3f, 0.5f, 0.7f);
// Derived from text_colour, which must therefore stay declared above it; only the alpha differs.
inline constexpr engine::Color placeholder_colour = text_colour.with_alpha(0.4f);
inline constexpr engine::Color notice_colour = engine::Color::srgb(0.9f, 0.3f, 0.3f);
inline constexpr engine::Color box_border = engine::Color::srgb(0.35f, 0.38f, 0.42f);

} // namespace client::ui::widgets
