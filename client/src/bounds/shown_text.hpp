#pragma once
// How much of a server's text is shown.
//
// Names, chat lines, refusal reasons and item names come from the server and are shown as
// they are up to `max_shown_chars` characters (code points); a longer text is cut there and
// ends in "…", so one text can neither cover the screen nor cost the UI more than a few lines.
// Real texts stay far below: the names a player can type are at most 24 bytes, a chat line at
// most 120, and refusal reasons are short sentences. Only what is shown is cut: the client
// keeps and sends back every text whole (a selected character's name, a vendor's id).

#include <cstddef>
#include <string>
#include <string_view>

namespace client::bounds {

inline constexpr std::size_t max_shown_chars = 256;

// True when `text` has more than max_shown_chars characters.
bool longer_than_shown(std::string_view text);

// `text` as shown: whole, or its first max_shown_chars characters followed by "…".
std::string shown_text(std::string_view text);

} // namespace client::bounds
