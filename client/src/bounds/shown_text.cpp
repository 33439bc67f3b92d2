#include "bounds/shown_text.hpp"

namespace client::bounds {
namespace {

// Byte offset just past the first `chars` characters of `text` (its size when shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == chars) return i;
    }
    return text.size();
}

} // namespace

bool longer_than_shown(std::string_view text, std::size_t limit) {
    // A character takes at least one byte, so short texts need no counting.
    return text.size() > limit && prefix_bytes(text, limit) < text.size();
}

std::string shown_text(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    const std::size_t cut = prefix_bytes(text, limit);
    if (cut == text.size()) return std::string(text);
    std::string out(text.substr(0, cut));
    out += "\u2026";
    return out;
}

} // namespace client::bounds
