/*
 * Names are refused with a reason and never altered, while chat lines are repaired and turned down
 * only when invalid or blank. In valid UTF-8 the bytes of multi-byte characters are 0x80 or
 * higher, so control characters can be found and replaced byte by byte.
 */
#include "devserver/player_text.hpp"

#include "util/utf8.hpp"

#include <algorithm>

namespace devserver {

namespace {

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Length of the longest prefix of `s` of at most `n` bytes that ends on a character boundary.
std::size_t utf8_prefix(std::string_view s, std::size_t n) {
    if (s.size() <= n) return s.size();
    // s[n] is the first byte cut off; the form 10xxxxxx means the cut splits a character. For "aé"
    // with n = 2, s[2] is the second byte of é, so n drops to 1.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

std::optional<std::string> name_refusal(std::string_view name) {
    if (name.empty()) return "Enter a name";
    if (name.size() > max_name_bytes)
        return "Names are at most " + std::to_string(max_name_bytes) + " bytes";
    if (!client::util::is_valid_utf8(name) ||
        std::any_of(name.begin(), name.end(), [](char c) { return is_control(c); }))
        return "That name has characters that cannot be used";
    if (name.front() == ' ' || name.back() == ' ') return "Names cannot start or end with a space";
    return std::nullopt;
}

std::optional<std::string> chat_line(std::string_view typed) {
    if (!client::util::is_valid_utf8(typed)) return std::nullopt;
    std::string line(typed);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return is_control(c); }, ' ');
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    line.resize(utf8_prefix(line, max_chat_bytes));
    // The cut can fall right after a space inside the line, so the end is trimmed again.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace devserver
