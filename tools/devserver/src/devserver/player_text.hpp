#pragma once
// Texts a player sends: account and character names, and chat lines.
//
// What: the checks a name must pass and the clean-up a chat line gets before every player
// reads it. Everything here is outside input: any bytes, any length. Not: who may use a name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Longest account or character name, as the client's name fields allow.
inline constexpr std::size_t max_name_bytes = 24;
// Longest chat line, as the client's chat bar allows.
inline constexpr std::size_t max_chat_bytes = 120;

// Why `name` cannot name an account or character, or none when it can.
std::optional<std::string> name_refusal(std::string_view name);

// The line as every player sees it: control characters turned into spaces, blanks trimmed from
// both ends, cut to `max_chat_bytes` on a character boundary. None for a line that is empty
// after that or that is not UTF-8.
std::optional<std::string> chat_line(std::string_view typed);

} // namespace devserver
