/*
 * Turns requests and replies into one-line texts and writes them to a file. A caller describes the
 * request, acts on it, then passes both texts to write, which adds the connection and player and
 * flushes. Player text goes through in_quotes, so a line break inside it cannot split a record
 * line. The two describe overloads differ in how they pick a name: requests through one lambda per
 * type, replies through a table indexed by the variant's position.
 */
#include "devserver/request_record.hpp"

#include "devserver/overload.hpp"

#include <cstdio>

namespace devserver {

namespace {

using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using shared::proto::TargetType;

// The text in double quotes, with quotes, backslashes and control bytes escaped.
std::string in_quotes(std::string_view text) {
    // Bytes of 0x80 and above pass through unchanged, so UTF-8 text stays readable. The text a"b
    // followed by a newline becomes "a\"b\x0a".
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative, pass the test c < 0x20 and
        // be escaped as a control byte; the cast keeps it at 195.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            // An escape takes four characters and the end mark, so 8 bytes are enough.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string number(float v) {
    char buf[32];
    // Three fixed decimals give the same text for the same direction, which lets a check compare
    // lines: 0.70710677 is written as 0.707 and 1 as 1.000. A number too long for buf is cut to 31
    // characters rather than written past its end.
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

const char* type_name(TargetType t) {
    switch (t) {
    case TargetType::Player:
        return "Player";
    case TargetType::Mob:
        return "Mob";
    case TargetType::Npc:
        return "Npc";
    // Leaves the switch so that None and a value outside the enumeration share the return below.
    // Without a default label, a compiler can warn when a new enumerator has no case.
    case TargetType::None:
        break;
    }
    return "None";
}

} // namespace

std::string describe(const ClientMessage& request) {
    // The visit compiles only if each request type has a lambda here, so a new type must be
    // described before it builds. The lambdas must also all return std::string, which is why the
    // bare names are wrapped instead of returned as literals.
    return std::visit(
        Overload{
            [](const ClientMessage::Login& m) { return "Login account=" + in_quotes(m.account); },
            [](const ClientMessage::CreateAccount& m) {
                return "CreateAccount account=" + in_quotes(m.account);
            },
            [](const ClientMessage::ListCharacters&) { return std::string("ListCharacters"); },
            [](const ClientMessage::CreateCharacter& m) {
                return "CreateCharacter name=" + in_quotes(m.name) +
                       " class=" + in_quotes(m.class_);
            },
            [](const ClientMessage::SelectCharacter& m) {
                return "SelectCharacter name=" + in_quotes(m.name);
            },
            [](const ClientMessage::LeaveWorld&) { return std::string("LeaveWorld"); },
            [](const ClientMessage::DeleteCharacter& m) {
                return "DeleteCharacter name=" + in_quotes(m.name);
            },
            [](const ClientMessage::Move& m) {
                return "Move direction=" + number(m.direction.x) + "," + number(m.direction.y);
            },
            [](const ClientMessage::Chat& m) { return "Chat text=" + in_quotes(m.text); },
            [](const ClientMessage::SetTarget& m) {
                // type_name gives a plain C string, so the left side has to be a std::string for +
                // to join them.
                return std::string("SetTarget target_type=") + type_name(m.target_type) +
                       " target_id=" + in_quotes(m.target_id);
            },
            [](const ClientMessage::BuyItem& m) {
                return "BuyItem npc_id=" + in_quotes(m.npc_id) +
                       " item_name=" + in_quotes(m.item_name) +
                       " amount=" + std::to_string(m.amount);
            },
            [](const ClientMessage::InventoryMove& m) {
                return "InventoryMove from_slot=" + std::to_string(m.from_slot) +
                       " to_slot=" + std::to_string(m.to_slot) +
                       " amount=" + std::to_string(m.amount);
            },
            [](const ClientMessage::UseItem& m) {
                return "UseItem slot=" + std::to_string(m.slot);
            },
            [](const ClientMessage::EquipItem& m) {
                return "EquipItem slot=" + std::to_string(m.slot) +
                       " equipment_slot=" + in_quotes(m.equipment_slot);
            },
            [](const ClientMessage::UnequipItem& m) {
                return "UnequipItem slot=" + in_quotes(m.slot);
            },
            [](const ClientMessage::MoveEquipment& m) {
                return "MoveEquipment from_slot=" + in_quotes(m.from_slot) +
                       " to_slot=" + in_quotes(m.to_slot);
            },
            [](const ClientMessage::Logout&) { return std::string("Logout"); },
        },
        request.value);
}

std::string describe(const std::vector<ServerMessage>& replies) {
    // The order must match the alternatives of ServerMessage::Variant, because index() selects the
    // name. The assertion below compares only the counts: a new message without a name fails to
    // build, but two swapped entries would compile and label replies wrongly.
    static constexpr const char* names[] = {"ConnectOk",
                                            "ConnectFail",
                                            "LoginOk",
                                            "LoginFail",
                                            "CreateAccountOk",
                                            "CreateAccountFail",
                                            "CharacterList",
                                            "CreateCharacterOk",
                                            "CreateCharacterFail",
                                            "SelectCharacterOk",
                                            "SelectCharacterFail",
                                            "DeleteCharacterOk",
                                            "DeleteCharacterFail",
                                            "WorldState",
                                            "Chat",
                                            "Attack",
                                            "Heal",
                                            "Xp",
                                            "PlayerData",
                                            "BuyItemFail"};
    static_assert(std::size(names) == std::variant_size_v<ServerMessage::Variant>);
    if (replies.empty()) return "no reply";
    std::string out;
    for (const auto& r : replies) {
        if (!out.empty()) out += ", ";
        out += names[r.value.index()];
        std::visit(
            [&](const auto& m) {
                // Checked at compile time for each message type, so a reply gains its reason just
                // by having a member called reason. A refused deletion reads DeleteCharacterFail
                // "Character is in the world"; a message without that member shows its name alone.
                if constexpr (requires { m.reason; }) out += " " + in_quotes(m.reason);
            },
            r.value);
    }
    return out;
}

RequestRecord::RequestRecord(const std::filesystem::path& file) {
#ifdef _WIN32
    // Windows paths are wide; the narrow fopen would read them in the system's code page.
    file_.reset(_wfopen(file.c_str(), L"w"));
#else
    // Mode "w" empties an existing file. A failed open leaves file_ null, which open() reports and
    // write treats as no record.
    file_.reset(std::fopen(file.c_str(), "w"));
#endif
}

void RequestRecord::write(std::uint64_t connection, const std::string& who,
                          const std::string& request, const std::string& outcome) {
    if (!file_) return;
    // The cast matches %llu on platforms where std::uint64_t is unsigned long.
    std::fprintf(file_.get(), "%llu %s | %s | %s\n", static_cast<unsigned long long>(connection),
                 who.c_str(), request.c_str(), outcome.c_str());
    // A test may read the file while the server still runs, so the line must not wait in the stdio
    // buffer.
    std::fflush(file_.get());
}

} // namespace devserver
