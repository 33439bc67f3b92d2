#pragma once
// Chat lines received from the server, oldest first.

#include "proto/records.hpp"

#include <cstddef>
#include <vector>

namespace client::ui::hud {

// Most lines kept after a chat line arrives.
inline constexpr std::size_t chat_log_limit = 100;

struct ChatLog {
    std::vector<shared::proto::ChatEntry> entries;
};

} // namespace client::ui::hud
