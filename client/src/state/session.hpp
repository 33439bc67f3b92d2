#pragma once
// Pre-game context shared by the screens: server, account, character list, selection, notice.

#include "proto/records.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace client::state {

// The selection value that names no row.
inline constexpr std::size_t no_selection = std::numeric_limits<std::size_t>::max();

struct Session {
    std::string server;
    std::string account;
    std::string character;
    std::vector<shared::proto::CharacterSummary> characters;
    std::string notice;
    std::size_t selected = 0;
    // Raised on every replacement of `characters`, equal or not.
    std::uint64_t list_version = 0;

    // The own character's key in world snapshots: "account:character", both lower-cased.
    std::string char_key() const;
};

} // namespace client::state
