#pragma once
// How much of a server's text is shown.
//
// Names, chat lines, refusal reasons and item names come from the server and are shown as
// they are up to a length in characters (code points); a longer text is cut there and ends in
// "…", so one text can neither cover the screen nor cost the UI more than a few lines. Lines
// (chat text, notices) are shown up to `max_shown_chars`, names (of characters, mobs, vendors,
// classes, items, chat senders) up to `max_shown_name_chars`, which keeps them inside their
// plates and labels. Real texts stay far below: the names a player can type are at most 24
// bytes, a chat line at most 120, and refusal reasons are short sentences. Only what is shown
// is cut: the client keeps and sends back every text whole (a selected character's name).

#include <cstddef>
#include <string>
#include <string_view>

namespace client::bounds {

inline constexpr std::size_t max_shown_chars = 256;
inline constexpr std::size_t max_shown_name_chars = 64;

// True when `text` has more than `limit` characters.
bool longer_than_shown(std::string_view text, std::size_t limit = max_shown_chars);

// `text` as shown: whole, or its first `limit` characters followed by "…".
std::string shown_text(std::string_view text, std::size_t limit = max_shown_chars);

// A name as shown: shown_text with the names' length.
inline std::string shown_name(std::string_view name) {
    return shown_text(name, max_shown_name_chars);
}

} // namespace client::bounds
