/*
 * Turns messages and their parts into bytes and back. Each record lists its fields once as a
 * tuple, and the put() and get() overloads walk that list recursively down to numbers and strings,
 * so both directions follow the same order. Encoding runs the same put() code twice, first on a
 * Sizer to learn the length and then on a Writer to fill the buffer. Decoding passes one Reader
 * through every level; the first failure returns false all the way up, and the entry points then
 * return the failure that the Reader holds.
 */
#include "proto/codec.hpp"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace shared::proto {
namespace {

// ---- Enums: index on the wire, checked against the variant count on decoding.

template <class E>
struct EnumInfo;

// Having an EnumInfo is what makes a type a WireEnum, so an enum without a line below has no put()
// or get() overload.
#define BRIMLOW_ENUM(Type, Count, Name, Range)                                                     \
    template <>                                                                                    \
    struct EnumInfo<Type> {                                                                        \
        static constexpr std::uint32_t count = Count;                                              \
        static constexpr std::string_view name = Name;                                             \
        static constexpr std::string_view range = Range;                                           \
    };

// The count limits the index accepted from the wire: 6 for TileKind admits 0 to 5, where 5 is
// Wood. The range text repeats the number for failure messages and has to be changed with it.
BRIMLOW_ENUM(TargetType, 4, "enum TargetType", "variant index 0 <= i < 4")
BRIMLOW_ENUM(MobKind, 4, "enum MobKind", "variant index 0 <= i < 4")
BRIMLOW_ENUM(equipment::EquipSlot, 12, "enum EquipSlot", "variant index 0 <= i < 12")
BRIMLOW_ENUM(items::ItemType, 3, "enum ItemType", "variant index 0 <= i < 3")
BRIMLOW_ENUM(items::ItemKind, 9, "enum ItemKind", "variant index 0 <= i < 9")
BRIMLOW_ENUM(map::TileKind, 6, "enum TileKind", "variant index 0 <= i < 6")
#undef BRIMLOW_ENUM

template <class E>
concept WireEnum = requires {
    EnumInfo<E>::count;
};

    // ---- Records: each lists its fields in wire order, and its name for failure texts.

#define BRIMLOW_FIELDS(Type, Name, ...)                                                            \
    [[maybe_unused]] auto fields_of(Type& v) {                                                     \
        return std::tie(__VA_ARGS__);                                                              \
    }                                                                                              \
    [[maybe_unused]] auto fields_of(const Type& v) {                                               \
        return std::tie(__VA_ARGS__);                                                              \
    }                                                                                              \
    [[maybe_unused]] constexpr std::string_view name_of(const Type*) {                             \
        return Name;                                                                               \
    }

// An empty tuple means that no field is written or read, so a unit alternative consists of its
// variant index alone. One const overload serves both directions, as there is nothing to assign
// to.
#define BRIMLOW_UNIT(Type, Name)                                                                   \
    [[maybe_unused]] std::tuple<> fields_of(const Type&) {                                         \
        return {};                                                                                 \
    }                                                                                              \
    [[maybe_unused]] constexpr std::string_view name_of(const Type*) {                             \
        return Name;                                                                               \
    }

using CM = ClientMessage;
using SM = ServerMessage;

// Moving a field in one of these lists changes encoding and decoding together. A round trip inside
// one program would still succeed, while a peer built with the former order would misread the
// bytes. These lists must also stand before the templates that call fields_of(), because lookup
// there does not find later declarations in this unnamed namespace.
BRIMLOW_FIELDS(Vec2, "struct Vec2", v.x, v.y)
BRIMLOW_FIELDS(CharacterSummary, "struct CharacterSummary", v.name, v.class_, v.level)
BRIMLOW_FIELDS(ChatEntry, "struct ChatEntry", v.sender, v.text, v.time)
BRIMLOW_FIELDS(StockEntry, "struct StockEntry", v.item_name, v.cost_item, v.cost_amount)
BRIMLOW_FIELDS(CharacterSnapshot, "struct CharacterSnapshot", v.key, v.account, v.name, v.class_,
               v.level, v.xp, v.position, v.direction, v.facing, v.health, v.max_health,
               v.food_buff_end, v.seated)
BRIMLOW_FIELDS(MobSnapshot, "struct MobSnapshot", v.id, v.name, v.kind, v.position, v.facing,
               v.health, v.max_health)
BRIMLOW_FIELDS(NpcSnapshot, "struct NpcSnapshot", v.id, v.name, v.level, v.position, v.facing,
               v.stock)
BRIMLOW_FIELDS(WorldSnapshot, "struct WorldSnapshot", v.characters, v.mobs, v.npcs, v.chat_log)
BRIMLOW_FIELDS(inventory::ItemStack, "struct ItemStack", v.name, v.amount, v.stack_size, v.type)
BRIMLOW_FIELDS(inventory::Inventory, "struct Inventory", v.slots, v.row_length)
BRIMLOW_FIELDS(equipment::Stats, "struct Stats", v.strength, v.vitality, v.armor, v.base_damage,
               v.bonus_dice, v.max_health)

BRIMLOW_FIELDS(CM::Login, "struct variant ClientMessage::Login", v.account)
BRIMLOW_FIELDS(CM::CreateAccount, "struct variant ClientMessage::CreateAccount", v.account)
BRIMLOW_UNIT(CM::ListCharacters, "unit variant ClientMessage::ListCharacters")
BRIMLOW_FIELDS(CM::CreateCharacter, "struct variant ClientMessage::CreateCharacter", v.name,
               v.class_)
BRIMLOW_FIELDS(CM::SelectCharacter, "struct variant ClientMessage::SelectCharacter", v.name)
BRIMLOW_UNIT(CM::LeaveWorld, "unit variant ClientMessage::LeaveWorld")
BRIMLOW_FIELDS(CM::DeleteCharacter, "struct variant ClientMessage::DeleteCharacter", v.name)
BRIMLOW_FIELDS(CM::Move, "struct variant ClientMessage::Move", v.direction)
BRIMLOW_FIELDS(CM::Chat, "struct variant ClientMessage::Chat", v.text)
BRIMLOW_FIELDS(CM::SetTarget, "struct variant ClientMessage::SetTarget", v.target_type, v.target_id)
BRIMLOW_FIELDS(CM::BuyItem, "struct variant ClientMessage::BuyItem", v.npc_id, v.item_name,
               v.amount)
BRIMLOW_FIELDS(CM::InventoryMove, "struct variant ClientMessage::InventoryMove", v.from_slot,
               v.to_slot, v.amount)
BRIMLOW_FIELDS(CM::UseItem, "struct variant ClientMessage::UseItem", v.slot)
BRIMLOW_FIELDS(CM::EquipItem, "struct variant ClientMessage::EquipItem", v.slot, v.equipment_slot)
BRIMLOW_FIELDS(CM::UnequipItem, "struct variant ClientMessage::UnequipItem", v.slot)
BRIMLOW_FIELDS(CM::MoveEquipment, "struct variant ClientMessage::MoveEquipment", v.from_slot,
               v.to_slot)
BRIMLOW_UNIT(CM::Logout, "unit variant ClientMessage::Logout")

BRIMLOW_UNIT(SM::ConnectOk, "unit variant ServerMessage::ConnectOk")
BRIMLOW_FIELDS(SM::ConnectFail, "struct variant ServerMessage::ConnectFail", v.reason)
BRIMLOW_FIELDS(SM::LoginOk, "struct variant ServerMessage::LoginOk", v.characters)
BRIMLOW_FIELDS(SM::LoginFail, "struct variant ServerMessage::LoginFail", v.reason)
BRIMLOW_FIELDS(SM::CreateAccountOk, "struct variant ServerMessage::CreateAccountOk", v.characters)
BRIMLOW_FIELDS(SM::CreateAccountFail, "struct variant ServerMessage::CreateAccountFail", v.reason)
BRIMLOW_FIELDS(SM::CharacterList, "struct variant ServerMessage::CharacterList", v.characters)
BRIMLOW_UNIT(SM::CreateCharacterOk, "unit variant ServerMessage::CreateCharacterOk")
BRIMLOW_FIELDS(SM::CreateCharacterFail, "struct variant ServerMessage::CreateCharacterFail",
               v.reason)
BRIMLOW_UNIT(SM::SelectCharacterOk, "unit variant ServerMessage::SelectCharacterOk")
BRIMLOW_FIELDS(SM::SelectCharacterFail, "struct variant ServerMessage::SelectCharacterFail",
               v.reason)
BRIMLOW_UNIT(SM::DeleteCharacterOk, "unit variant ServerMessage::DeleteCharacterOk")
BRIMLOW_FIELDS(SM::DeleteCharacterFail, "struct variant ServerMessage::DeleteCharacterFail",
               v.reason)
BRIMLOW_FIELDS(SM::WorldState, "struct variant ServerMessage::WorldState", v.data)
BRIMLOW_FIELDS(SM::Chat, "struct variant ServerMessage::Chat", v.sender, v.text, v.time)
BRIMLOW_FIELDS(SM::Attack, "struct variant ServerMessage::Attack", v.attacker_type, v.attacker_id,
               v.target_type, v.target_id, v.damage, v.weapon_image, v.attacker_pos, v.target_pos)
BRIMLOW_FIELDS(SM::Heal, "struct variant ServerMessage::Heal", v.target_type, v.target_id, v.amount,
               v.target_pos)
BRIMLOW_FIELDS(SM::Xp, "struct variant ServerMessage::Xp", v.amount, v.target_pos)
BRIMLOW_FIELDS(SM::PlayerData, "struct variant ServerMessage::PlayerData", v.inventory, v.equipment,
               v.stats)
BRIMLOW_FIELDS(SM::BuyItemFail, "struct variant ServerMessage::BuyItemFail", v.reason)
#undef BRIMLOW_FIELDS
#undef BRIMLOW_UNIT

template <class T>
concept WireRecord = requires(const T& v) {
    // Only types with a field list satisfy this, which keeps the record overloads from competing
    // for optionals, lists and maps.
    fields_of(v);
};

// Left undefined so that using any type other than the two messages fails to compile.
template <class M>
struct MessageInfo;
template <>
struct MessageInfo<ClientMessage> {
    static constexpr std::string_view name = "enum ClientMessage";
    // This number serves the failure text only. get_message() takes its real limit from the size
    // of the variant, so adding an alternative means updating the text by hand.
    static constexpr std::string_view range = "variant index 0 <= i < 17";
};
template <>
struct MessageInfo<ServerMessage> {
    static constexpr std::string_view name = "enum ServerMessage";
    static constexpr std::string_view range = "variant index 0 <= i < 20";
};

// ---- Encoding.

template <class W>
BRIMLOW_HOT void put(W& w, std::uint32_t v) {
    // W is either Sizer or Writer. Both unsigned widths use the same varint call, while signed
    // values have calls of their own.
    w.varint(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, std::uint64_t v) {
    w.varint(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, std::int32_t v) {
    w.i32(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, std::int64_t v) {
    w.i64(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, float v) {
    w.f32(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, double v) {
    w.f64(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, bool v) {
    w.boolean(v);
}
template <class W>
BRIMLOW_HOT void put(W& w, const std::string& v) {
    w.text(v);
}

template <class W, WireEnum E>
void put(W& w, E v) {
    // The enumerator's numeric value is its wire index, so renumbering an enum changes the format.
    // The value is not checked here; the range check is made when decoding.
    w.varint(static_cast<std::uint64_t>(v));
}

// Declared ahead because the record overload below calls put() on fields of these types, and these
// containers may hold records or each other. Without the declarations that call would not find the
// overloads defined after it.
template <class W, class T>
void put(W& w, const std::optional<T>& v);
template <class W, class T>
void put(W& w, const std::vector<T>& v);
template <class W, class K, class V>
void put(W& w, const std::map<K, V>& m);
template <class W, class K, class V>
void put(W& w, const FlatMap<K, V>& m);

template <class W, WireRecord T>
void put(W& w, const T& v) {
    // The comma fold runs from left to right, which guarantees that the fields go out in the
    // listed order.
    std::apply([&](const auto&... f) { (put(w, f), ...); }, fields_of(v));
}

template <class W, class T>
void put(W& w, const std::optional<T>& v) {
    // The tag says whether a value follows; an empty optional writes 0 and nothing more.
    w.u8(v ? 1 : 0);
    if (v) put(w, *v);
}

template <class W, class T>
void put(W& w, const std::vector<T>& v) {
    // The element count goes first because the elements carry no end mark. An empty list is just
    // the count 0.
    w.varint(v.size());
    for (const T& e : v)
        put(w, e);
}

template <class W, class K, class V>
void put(W& w, const std::map<K, V>& m) {
    // std::map iterates in key order, so equal maps give equal bytes however they were filled.
    w.varint(m.size());
    for (const auto& [k, v] : m) {
        put(w, k);
        put(w, v);
    }
}

template <class W, class K, class V>
void put(W& w, const FlatMap<K, V>& m) {
    // Uses the same layout as std::map above: the count, then each key followed by its value.
    w.varint(m.size());
    for (const auto& [k, v] : m) {
        put(w, k);
        put(w, v);
    }
}

template <class W, class M>
void put_message(W& w, const M& m) {
    // The index is the position of the alternative in the variant, so reordering the alternatives
    // changes the format. The reader needs it first to know which fields follow.
    w.varint(m.value.index());
    std::visit([&](const auto& alt) { put(w, alt); }, m.value);
}

// ---- Decoding.

BRIMLOW_HOT bool get(Reader& r, std::uint32_t& v) {
    // Each get() returns whether it succeeded, and callers stop at the first false. After a
    // failure the target must not be taken as decoded.
    return r.varint32(v);
}
BRIMLOW_HOT bool get(Reader& r, std::uint64_t& v) {
    return r.varint64(v);
}
BRIMLOW_HOT bool get(Reader& r, std::int32_t& v) {
    return r.i32(v);
}
BRIMLOW_HOT bool get(Reader& r, std::int64_t& v) {
    return r.i64(v);
}
BRIMLOW_HOT bool get(Reader& r, float& v) {
    return r.f32(v);
}
BRIMLOW_HOT bool get(Reader& r, double& v) {
    return r.f64(v);
}
BRIMLOW_HOT bool get(Reader& r, bool& v) {
    return r.boolean(v);
}
BRIMLOW_HOT bool get(Reader& r, std::string& v) {
    return r.text(v);
}

template <WireEnum E>
BRIMLOW_HOT bool get(Reader& r, E& v) {
    std::uint32_t index = 0;
    // The index is checked before the cast, so a decoded enum stays below its count. On failure
    // `v` keeps its former value.
    if (!r.variant(index, EnumInfo<E>::count, EnumInfo<E>::range)) return r.in(EnumInfo<E>::name);
    v = static_cast<E>(index);
    return true;
}

// Declared ahead for the same reason as the put() overloads: the record version below must be able
// to find them.
template <class T>
BRIMLOW_HOT bool get(Reader& r, std::optional<T>& v);
template <class T>
BRIMLOW_HOT bool get(Reader& r, std::vector<T>& v);
template <class K, class V>
BRIMLOW_HOT bool get(Reader& r, std::map<K, V>& m);
template <class K, class V>
BRIMLOW_HOT bool get(Reader& r, FlatMap<K, V>& m);

template <WireRecord T>
BRIMLOW_HOT bool get(Reader& r, T& v) {
    // The && fold reads the fields in order and stops at the first failure, leaving earlier fields
    // new and later ones as they were.
    const bool ok = std::apply([&](auto&... f) { return (get(r, f) && ...); }, fields_of(v));
    // Every enclosing record passes its name to in() as the failure travels outwards, innermost
    // first: a bad position inside a MobSnapshot names Vec2, then MobSnapshot, then WorldSnapshot.
    // The null pointer only selects the name_of() overload by type and is not dereferenced.
    return ok || r.in(name_of(static_cast<const T*>(nullptr)));
}

// Every get() overwrites the whole value, so decoding into a value that held an earlier message
// gives what decoding into a fresh one gives; the strings and lists it held lend their storage.

template <class T>
BRIMLOW_HOT bool get(Reader& r, std::optional<T>& v) {
    bool present = false;
    if (!r.option_tag(present)) return false;
    if (!present) {
        v.reset();
        return true;
    }
    // A value already present is decoded over, which keeps its strings' storage; otherwise a
    // default one is created first.
    return get(r, v ? *v : v.emplace());
}

// Elements beyond what a list now holds are not kept, so a reused list never holds much more
// than twice what it decoded.
template <class T>
void drop_spare_room(std::vector<T>& v) {
    // With 10 elements the list is shrunk once its capacity exceeds 36. The constant 16 spares
    // short lists from being reallocated after each message.
    if (v.capacity() > 2 * v.size() + 16) v.shrink_to_fit();
}

template <class T>
BRIMLOW_HOT bool get(Reader& r, std::vector<T>& v) {
    std::uint64_t n = 0;
    if (!r.count(n)) return false;
    const std::size_t had = v.size();
    // The count comes from the input, so the reservation goes through reserve_hint() instead of
    // using `n` directly.
    v.reserve(r.reserve_hint(n, sizeof(T)));
    for (std::uint64_t i = 0; i < n; ++i) {
        // The cost is charged before the element is created, so a list that exceeds the budget
        // stops growing at that point, whatever count it announced.
        if (!r.charge(sizeof(T))) return false;
        // Old elements are overwritten before new ones are appended. A list of 3 that receives 5
        // reuses 3 and appends 2; a list of 5 that receives 3 reuses 3, and the last 2 are erased
        // below.
        if (!get(r, i < had ? v[static_cast<std::size_t>(i)] : v.emplace_back())) return false;
    }
    if (n < had) v.erase(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
    drop_spare_room(v);
    return true;
}

template <class K, class V>
BRIMLOW_HOT bool get(Reader& r, std::map<K, V>& m) {
    std::uint64_t n = 0;
    if (!r.count(n)) return false;
    // Unlike the list version, this one starts empty and does not reuse old entries, since the
    // nodes are tied to their keys.
    m.clear();
    for (std::uint64_t i = 0; i < n; ++i) {
        K key{};
        // A tree node: the entry and about four pointers' worth of links and colour.
        if (!r.charge(sizeof(typename std::map<K, V>::value_type) + 4 * sizeof(void*)) ||
            !get(r, key))
            return false;
        // Keys usually arrive sorted, so the end is the right hint; a repeated key keeps the
        // value of its last entry.
        const std::size_t before = m.size();
        auto it = m.try_emplace(m.end(), std::move(key));
        // An unchanged size means that the key was already there and try_emplace returned the old
        // entry. Resetting its value lets the later entry decode as if it were the first.
        if (m.size() == before) it->second = V{};
        if (!get(r, it->second)) return false;
    }
    return true;
}

template <class K, class V>
BRIMLOW_HOT bool get(Reader& r, FlatMap<K, V>& m) {
    std::uint64_t n = 0;
    if (!r.count(n)) return false;
    m.reserve(r.reserve_hint(n, sizeof(typename FlatMap<K, V>::value_type)));
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!r.charge(sizeof(typename FlatMap<K, V>::value_type))) return false;
        // Entries are written by position over whatever the map held, and the order of the keys is
        // left alone until all of them have been read.
        auto& [key, value] = m.refill(static_cast<std::size_t>(i));
        if (!get(r, key) || !get(r, value)) return false;
    }
    // Must come before normalize(), otherwise entries left from an earlier, longer message would
    // be merged with the new ones.
    m.truncate(static_cast<std::size_t>(n));
    // Arrival order carries no meaning; a repeated key keeps its last value.
    m.normalize();
    return true;
}

template <class Variant, std::size_t... I>
bool get_alternative(Reader& r, Variant& v, std::size_t index, std::index_sequence<I...>) {
    using Fn = bool (*)(Reader&, Variant&);
    // Turns the runtime index into a compile-time one: the table holds one function for each
    // alternative, in variant order. The index must be below the number of alternatives, which
    // get_message() checks before calling.
    static constexpr Fn table[] = {[](Reader& rd, Variant& var) {
        // A message of the same alternative is decoded over the old one, so successive WorldState
        // messages reuse their lists. A different alternative destroys the old value and starts
        // from a default one.
        return get(rd, var.index() == I ? std::get<I>(var) : var.template emplace<I>());
    }...};
    return table[index](r, v);
}

template <class M>
bool get_message(Reader& r, M& m) {
    using Variant = typename M::Variant;
    constexpr auto count = static_cast<std::uint32_t>(std::variant_size_v<Variant>);
    std::uint32_t index = 0;
    // An index outside the variant fails here, before `m` is touched.
    if (!r.variant(index, count, MessageInfo<M>::range)) return r.in(MessageInfo<M>::name);
    return get_alternative(r, m.value, index, std::make_index_sequence<count>{});
}

template <class W, class T>
void put_any(W& w, const T& v) {
    // The two message types have no field list; they need their variant index written first, so
    // they are sent to put_message(). Other types go straight to put().
    if constexpr (std::is_same_v<T, ClientMessage> || std::is_same_v<T, ServerMessage>) {
        put_message(w, v);
    } else {
        put(w, v);
    }
}

template <class T>
std::size_t body_size(const T& v) {
    // Runs the whole encoder against a Sizer, so the length comes from the same code that later
    // writes the bytes and cannot drift from a separate formula.
    Sizer s;
    put_any(s, v);
    return s.size();
}

// Sizes first so `out` grows once, by exactly the body.
template <class T>
void append_body(Bytes& out, const T& v) {
    // Bytes already in `out` are kept, and the body goes after them. The Writer gets a bare
    // pointer without a length, so the resize must cover the whole body, and the pointer must be
    // taken after it because resizing may move the buffer.
    const std::size_t old = out.size();
    out.resize(old + body_size(v));
    Writer w(out.data() + old);
    put_any(w, v);
}

template <class T>
bool get_any(Reader& r, T& v) {
    if constexpr (std::is_same_v<T, ClientMessage> || std::is_same_v<T, ServerMessage>) {
        return get_message(r, v);
    } else {
        return get(r, v);
    }
}

template <class T>
Result<Decoded<T>, DecodeFailure> decode_any(std::span<const std::uint8_t> bytes,
                                             std::size_t budget = Reader::unlimited) {
    Reader r(bytes.data(), bytes.size(), budget);
    Decoded<T> out{};
    // Bytes left after the value are not an error; `used` tells the caller how many were consumed,
    // so it can decide about the rest. `spent` reports what was charged against the budget.
    if (!get_any(r, out.data)) return fail(r.failure());
    out.used = r.position();
    out.spent = r.spent();
    return out;
}

// Decodes over an existing value so that its storage is reused. On failure `into` may be partly
// overwritten, with new and old fields mixed, so its content should be used only after success.
template <class T>
Result<DecodeUse, DecodeFailure> decode_any_into(std::span<const std::uint8_t> bytes, T& into,
                                                 std::size_t budget) {
    Reader r(bytes.data(), bytes.size(), budget);
    if (!get_any(r, into)) return fail(r.failure());
    return DecodeUse{r.position(), r.spent()};
}

} // namespace

// The caller must provide at least encoded_size(message) bytes at `out`; no length is passed in or
// returned. The message must not change between the two calls.
void encode_to(std::uint8_t* out, const ClientMessage& message) {
    Writer w(out);
    put_message(w, message);
}

void encode_to(std::uint8_t* out, const ServerMessage& message) {
    Writer w(out);
    put_message(w, message);
}

// This is a full pass over the message, not a stored number, so keep the result if it is needed
// more than once.
std::size_t encoded_size(const ClientMessage& message) {
    return body_size(message);
}

std::size_t encoded_size(const ServerMessage& message) {
    return body_size(message);
}

// Walks the message twice, once for the size and once for the bytes, so that the buffer is
// allocated at its final length.
Bytes encode_message(const ClientMessage& message) {
    Bytes out;
    append_body(out, message);
    return out;
}

Bytes encode_message(const ServerMessage& message) {
    Bytes out;
    append_body(out, message);
    return out;
}

template <class M>
Result<Decoded<M>, DecodeFailure> decode_message(std::span<const std::uint8_t> bytes,
                                                 std::size_t budget) {
    return decode_any<M>(bytes, budget);
}

// The template body is visible only here, so these instantiations are what other source files link
// against. Another message type would need a line of its own.
template Result<Decoded<ClientMessage>, DecodeFailure>
    decode_message<ClientMessage>(std::span<const std::uint8_t>, std::size_t);
template Result<Decoded<ServerMessage>, DecodeFailure>
    decode_message<ServerMessage>(std::span<const std::uint8_t>, std::size_t);

// Takes the same bytes as decode_message() but fills the caller's message, which suits a loop that
// keeps one message object for many frames.
template <class M>
Result<DecodeUse, DecodeFailure> decode_message_into(std::span<const std::uint8_t> bytes, M& into,
                                                     std::size_t budget) {
    return decode_any_into(bytes, into, budget);
}

template Result<DecodeUse, DecodeFailure>
decode_message_into<ClientMessage>(std::span<const std::uint8_t>, ClientMessage&, std::size_t);
template Result<DecodeUse, DecodeFailure>
decode_message_into<ServerMessage>(std::span<const std::uint8_t>, ServerMessage&, std::size_t);

template <class T>
Bytes encode_value(const T& value) {
    Bytes out;
    append_body(out, value);
    return out;
}

template <class T>
Result<Decoded<T>, DecodeFailure> decode_value(std::span<const std::uint8_t> bytes) {
    // No budget is passed, so the default of Reader::unlimited applies, unlike the message
    // functions, where the caller's budget is handed on.
    return decode_any<T>(bytes);
}

// Every decodable type, primitives included.
#define BRIMLOW_VALUE(T)                                                                           \
    template Bytes encode_value<T>(const T&);                                                      \
    template Result<Decoded<T>, DecodeFailure> decode_value<T>(std::span<const std::uint8_t>);

// Each line emits encode_value and decode_value for one type. A type left out still compiles at
// the caller but fails to link.
BRIMLOW_VALUE(bool)
BRIMLOW_VALUE(std::int32_t)
BRIMLOW_VALUE(std::uint32_t)
BRIMLOW_VALUE(std::int64_t)
BRIMLOW_VALUE(std::uint64_t)
BRIMLOW_VALUE(float)
BRIMLOW_VALUE(double)
BRIMLOW_VALUE(std::string)
BRIMLOW_VALUE(ClientMessage)
BRIMLOW_VALUE(ServerMessage)
BRIMLOW_VALUE(Vec2)
BRIMLOW_VALUE(TargetType)
BRIMLOW_VALUE(MobKind)
BRIMLOW_VALUE(CharacterSummary)
BRIMLOW_VALUE(ChatEntry)
BRIMLOW_VALUE(StockEntry)
BRIMLOW_VALUE(CharacterSnapshot)
BRIMLOW_VALUE(MobSnapshot)
BRIMLOW_VALUE(NpcSnapshot)
BRIMLOW_VALUE(WorldSnapshot)
BRIMLOW_VALUE(inventory::ItemStack)
BRIMLOW_VALUE(inventory::Inventory)
BRIMLOW_VALUE(equipment::Stats)
BRIMLOW_VALUE(equipment::EquipSlot)
BRIMLOW_VALUE(items::ItemType)
BRIMLOW_VALUE(items::ItemKind)
BRIMLOW_VALUE(map::TileKind)
#undef BRIMLOW_VALUE

} // namespace shared::proto
