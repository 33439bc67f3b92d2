#pragma once
// The pre-game screens as a run against the real window sees them: each screen's checks by
// name, a button pressed until it shows pressed, a field typed into until the whole text shows.
// Places come from the layout twin, colours from the widget palette.

#include "screen.hpp"
#include "twin.hpp"
#include "ui/widgets/palette.hpp"

#include <map>
#include <string>
#include <vector>

namespace e2e {

inline const Rgb screen_background = rgb(client::ui::widgets::screen_background);
inline const Rgb button_idle = rgb(client::ui::widgets::button_idle);
inline const Rgb button_pressed = rgb(client::ui::widgets::button_pressed);
inline const Rgb field_background = rgb(client::ui::widgets::field_background);
inline const Rgb field_focus = rgb(client::ui::widgets::field_focus_border);

// A pre-game screen's checks by name: its background in two corners, the left inside edge of
// each named button idle, and each named field unfocused.
using Probes = std::map<std::string, Check>;
Probes menu_probes(Twin& twin, const std::vector<std::string>& buttons,
                   const std::vector<std::string>& fields = {});
// Every check of `probes` but the one named `except`.
Check all(const Probes& probes, const std::string& except = "");

// Text ends where the twin's laid-out text ends: light pixels in its last columns, none after
// up to `limit`. Glyphs such as the caret reach a little below the text's box.
Check text_ends(const std::string& what, Rect text, float limit,
                std::function<bool(glm::u8vec4)> lit = bright);

// Presses the button `label` of the screen whose checks are `probes`: held until the button
// shows pressed or the screen has changed.
void press(Screen& screen, Twin& twin, const std::string& label, const Probes& probes);
// Focuses the field `placeholder`, types `text` and waits until all of it shows.
void fill(Screen& screen, Twin& twin, const std::string& placeholder, const std::string& text);

} // namespace e2e
