#pragma once
// Chat lines received from the server, oldest first.

#include "proto/records.hpp"

#include <cstddef>
#include <vector>

namespace client::ui::hud {

// Most lines kept: after a chat line or a refusal arrives, and of a snapshot's chat log (its
// newest lines). The chat panel shows the newest 20, so nothing shown is lost.
inline constexpr std::size_t chat_log_limit = 100;

struct ChatLog {
    std::vector<shared::proto::ChatEntry> entries;
};

} // namespace client::ui::hud
