/*
 * Defines the values that the codec and framing code pass around: plain data whose only behaviour
 * is comparison. A sender fills one payload struct and wraps it; a receiver gets the wrapper back
 * and branches on the alternative it holds. The strings and vectors declared here own their
 * contents, so they do not depend on the receive buffer once decoded. Both wrappers can be
 * default-constructed, which gives a decoder a value to fill.
 */
#pragma once
// The two message enums of the protocol.
//
// ClientMessage (17 requests) and ServerMessage (20 messages) are each a struct holding a
// std::variant of nested payload structs, spelled as on the wire: ClientMessage::Login,
// ServerMessage::WorldState, ... The variant's alternative index is the wire tag, so the order
// below is the format. Build one with `ClientMessage{ClientMessage::Chat{"hi"}}`, inspect one
// with std::get_if<ServerMessage::Attack>(&msg.value) or std::visit. Both directions encode and
// decode (codec.hpp); framing is in frame.hpp.
#include "equipment/equipment_map.hpp"
#include "equipment/stats.hpp"
#include "inventory/inventory.hpp"
#include "proto/records.hpp"
#include "proto/target_type.hpp"
#include "proto/vec2.hpp"
#include "proto/world_snapshot.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace shared::proto {

// Two messages are equal only if they hold the same alternative with equal fields: Login{"a"} and
// CreateAccount{"a"} differ although their contents match. A default-constructed ClientMessage is
// a Login with an empty account, not an empty state.
struct ClientMessage {
    struct Login {
        std::string account;
        // Comparing two variants needs an equality operator on each alternative, so even the
        // payloads without fields declare one; leaving it out of one payload would break
        // comparison of the whole message.
        bool operator==(const Login&) const = default;
    };
    struct CreateAccount {
        std::string account;
        bool operator==(const CreateAccount&) const = default;
    };
    // No fields: the choice of alternative is the entire request.
    struct ListCharacters {
        bool operator==(const ListCharacters&) const = default;
    };
    struct CreateCharacter {
        std::string name;
        // The trailing underscore is needed because class is a keyword.
        std::string class_;
        bool operator==(const CreateCharacter&) const = default;
    };
    struct SelectCharacter {
        std::string name;
        bool operator==(const SelectCharacter&) const = default;
    };
    struct LeaveWorld {
        bool operator==(const LeaveWorld&) const = default;
    };
    struct DeleteCharacter {
        std::string name;
        bool operator==(const DeleteCharacter&) const = default;
    };
    struct Move {
        Vec2 direction; // unit length or (0, 0)
        bool operator==(const Move&) const = default;
    };
    struct Chat {
        std::string text;
        bool operator==(const Chat&) const = default;
    };
    // target_id can be read only together with target_type, so set both at once. One string serves
    // each kind of target, which means a numeric mob id has to be converted: mob 42 is sent as
    // "42".
    struct SetTarget {
        TargetType target_type = TargetType::None;
        std::string target_id; // character key, mob id in decimal, NPC id, or empty for None
        bool operator==(const SetTarget&) const = default;
    };
    // Aggregate initialisation fills fields in declaration order. With two strings side by side,
    // swapping npc_id and item_name still compiles, so check the order where this is built.
    struct BuyItem {
        std::string npc_id;
        std::string item_name;
        std::int32_t amount = 0;
        bool operator==(const BuyItem&) const = default;
    };
    // Slots are fixed at 64 bits rather than std::size_t, so the range of the field is the same on
    // every platform.
    struct InventoryMove {
        std::uint64_t from_slot = 0;
        std::uint64_t to_slot = 0;
        std::int32_t amount = 0;
        bool operator==(const InventoryMove&) const = default;
    };
    struct UseItem {
        std::uint64_t slot = 0;
        bool operator==(const UseItem&) const = default;
    };
    // Mixes two ways of naming a place: slot is a number, as in UseItem, while equipment_slot is a
    // key. In UnequipItem the field called slot is a key as well.
    struct EquipItem {
        std::uint64_t slot = 0;
        std::string equipment_slot; // equipment slot key
        bool operator==(const EquipItem&) const = default;
    };
    struct UnequipItem {
        std::string slot; // equipment slot key
        bool operator==(const UnequipItem&) const = default;
    };
    struct MoveEquipment {
        std::string from_slot; // equipment slot keys
        std::string to_slot;
        bool operator==(const MoveEquipment&) const = default;
    };
    struct Logout {
        bool operator==(const Logout&) const = default;
    };

    using Variant =
        std::variant<Login, CreateAccount, ListCharacters, CreateCharacter, SelectCharacter,
                     LeaveWorld, DeleteCharacter, Move, Chat, SetTarget, BuyItem, InventoryMove,
                     UseItem, EquipItem, UnequipItem, MoveEquipment, Logout>;
    // The tag comes from the order in the std::variant list, not from the order of the structs
    // above. Login is 0, Chat is 8 and Logout is 16; an alternative inserted before Chat would
    // shift Chat and all that follow, and peers built with the old list would read them as other
    // messages.
    Variant value;

    bool operator==(const ClientMessage&) const = default;
};

// Success and failure are separate alternatives rather than a flag, so a reason exists only where
// something failed. BuyItemFail has no matching success message in this list.
struct ServerMessage {
    struct ConnectOk {
        bool operator==(const ConnectOk&) const = default;
    };
    struct ConnectFail {
        std::string reason;
        bool operator==(const ConnectFail&) const = default;
    };
    struct LoginOk {
        std::vector<CharacterSummary> characters;
        bool operator==(const LoginOk&) const = default;
    };
    struct LoginFail {
        std::string reason;
        bool operator==(const LoginFail&) const = default;
    };
    // Has the same shape as LoginOk and CharacterList but is its own type: std::get_if by type
    // needs each type to occur once in the variant, and the type tells the receiver which answer
    // this is.
    struct CreateAccountOk {
        std::vector<CharacterSummary> characters;
        bool operator==(const CreateAccountOk&) const = default;
    };
    struct CreateAccountFail {
        std::string reason;
        bool operator==(const CreateAccountFail&) const = default;
    };
    struct CharacterList {
        std::vector<CharacterSummary> characters;
        bool operator==(const CharacterList&) const = default;
    };
    struct CreateCharacterOk {
        bool operator==(const CreateCharacterOk&) const = default;
    };
    struct CreateCharacterFail {
        std::string reason;
        bool operator==(const CreateCharacterFail&) const = default;
    };
    struct SelectCharacterOk {
        bool operator==(const SelectCharacterOk&) const = default;
    };
    struct SelectCharacterFail {
        std::string reason;
        bool operator==(const SelectCharacterFail&) const = default;
    };
    struct DeleteCharacterOk {
        bool operator==(const DeleteCharacterOk&) const = default;
    };
    struct DeleteCharacterFail {
        std::string reason;
        bool operator==(const DeleteCharacterFail&) const = default;
    };
    struct WorldState {
        WorldSnapshot data;
        bool operator==(const WorldState&) const = default;
    };
    struct Chat { // the fields of ChatEntry, in its order
        std::string sender;
        std::string text;
        std::int64_t time = 0;
        bool operator==(const Chat&) const = default;
    };
    // Carries both positions beside the ids, so a receiver has them without looking up either
    // party.
    struct Attack {
        TargetType attacker_type = TargetType::None;
        std::string attacker_id;
        TargetType target_type = TargetType::None;
        std::string target_id;
        std::int32_t damage = 0;
        std::string weapon_image;
        Vec2 attacker_pos;
        Vec2 target_pos;
        bool operator==(const Attack&) const = default;
    };
    struct Heal {
        TargetType target_type = TargetType::None;
        std::string target_id;
        std::int32_t amount = 0;
        Vec2 target_pos;
        bool operator==(const Heal&) const = default;
    };
    // Names no target, only an amount and a position, unlike Heal.
    struct Xp {
        std::int32_t amount = 0;
        Vec2 target_pos;
        bool operator==(const Xp&) const = default;
    };
    // Holds whole containers, not changes to them, and has no marker for a part that stayed the
    // same.
    struct PlayerData {
        inventory::Inventory inventory;
        equipment::EquipmentMap equipment; // slot key -> item name
        equipment::Stats stats;
        bool operator==(const PlayerData&) const = default;
    };
    struct BuyItemFail {
        std::string reason;
        bool operator==(const BuyItemFail&) const = default;
    };

    using Variant =
        std::variant<ConnectOk, ConnectFail, LoginOk, LoginFail, CreateAccountOk, CreateAccountFail,
                     CharacterList, CreateCharacterOk, CreateCharacterFail, SelectCharacterOk,
                     SelectCharacterFail, DeleteCharacterOk, DeleteCharacterFail, WorldState, Chat,
                     Attack, Heal, Xp, PlayerData, BuyItemFail>;
    // decode_frames compares this variant's index with the leading tag to find a spare of the same
    // kind. Storage is sized for the largest alternative, so even a ConnectOk is charged the full
    // sizeof(ServerMessage) against the batch budget.
    Variant value;

    bool operator==(const ServerMessage&) const = default;
};

} // namespace shared::proto
