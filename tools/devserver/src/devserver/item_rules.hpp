#pragma once
// The item requests of a character in the world, applied with the shared inventory and
// equipment rules: inventory moves, equipping, unequipping, moving equipment, using and buying.
//
// What: each function changes `CharacterData` or leaves it as it was and says why, in the words
// a player reads in the chat log. Not: where the vendor stands (the world checks the distance),
// what a started buff does (living_world.hpp), or sending anything.
// Use: call the function of the request; `Applied` means PlayerData is due.

#include "devserver/character.hpp"
#include "proto/world_snapshot.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

struct ItemOutcome {
    enum class Kind : std::uint8_t {
        Applied,   // the character's data changed
        Unchanged, // allowed, but the rules moved nothing
        Refused,   // not allowed; `reason` says why
    };
    Kind kind = Kind::Unchanged;
    std::string reason;
    std::optional<std::string_view> buff; // the buff a used item starts

    static ItemOutcome applied() { return {Kind::Applied, {}, {}}; }
    static ItemOutcome unchanged() { return {Kind::Unchanged, {}, {}}; }
    static ItemOutcome refused(std::string why) { return {Kind::Refused, std::move(why), {}}; }
    bool operator==(const ItemOutcome&) const = default;
};

// Most items one BuyItem may ask for.
inline constexpr std::int32_t max_buy_amount = 100;

// `amount` from inventory slot `from` to slot `to` (merge, fill or swap, as the rules decide).
ItemOutcome inventory_move(CharacterData& c, std::uint64_t from, std::uint64_t to,
                           std::int32_t amount);
// The item of inventory slot `slot` into the equipment slot `key`; an empty key picks a free
// valid slot, or the first valid one when all are taken. A taken slot swaps its item back.
ItemOutcome equip_item(CharacterData& c, std::uint64_t slot, std::string_view key);
// The item in equipment slot `key` back into the inventory.
ItemOutcome unequip_item(CharacterData& c, std::string_view key);
// The item in equipment slot `from` into slot `to`, swapping with what `to` holds.
ItemOutcome move_equipment(CharacterData& c, std::string_view from, std::string_view to);
// One unit of the item in `slot` used up; the outcome names the buff it starts.
ItemOutcome use_item(CharacterData& c, std::uint64_t slot);
// `amount` of `item` from `vendor`, paid by its stock entry's price.
ItemOutcome buy_item(CharacterData& c, const shared::proto::NpcSnapshot& vendor,
                     std::string_view item, std::int32_t amount);

} // namespace devserver
