#pragma once
// Small protocol records: a character-list row, a chat line and a vendor offer.
// `class` is a C++ keyword, so the class field is spelled class_.
#include <cstdint>
#include <string>

namespace shared::proto {

// One row of the character list.
struct CharacterSummary {
    std::string name;
    std::string class_;
    std::uint32_t level = 0;

    bool operator==(const CharacterSummary&) const = default;
};

// One chat line; `time` is set by the server and never shown.
struct ChatEntry {
    std::string sender;
    std::string text;
    std::int64_t time = 0;

    bool operator==(const ChatEntry&) const = default;
};

// One offer of a vendor NPC: `item_name` for `cost_amount` of `cost_item`.
struct StockEntry {
    std::string item_name;
    std::string cost_item;
    std::int32_t cost_amount = 0;

    bool operator==(const StockEntry&) const = default;
};

} // namespace shared::proto
