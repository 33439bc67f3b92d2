#pragma once
// The chat: the log panel and the chat bar.
//
// What: `update_chat_log` shows the newest 20 lines of `ChatLog`, newest on top, whenever the
// log changed; `chat_input_system` opens the bar on Enter, types into it, sends each non-empty
// line on Enter, closes it on an empty Enter or on Escape, and holds the keyboard while the bar
// is open. It applies a frame's keys in the order typed, so the bar is a `TypedByOwner` field.
// Not: adding sent lines to the log (only the server's echo does), or the typing rules
// (`widgets::apply_key`).
// Use: run both systems every frame in the game state; the HUD setup spawns the nodes.

#include "engine/ecs/world.hpp"
#include "proto/records.hpp"

#include <cstddef>
#include <span>
#include <string>

namespace client::ui::hud::chat {

// The chat log panel's text.
struct ChatLogText {};
// The chat bar (a text field).
struct ChatBar {};
// The chat bar's text child.
struct ChatInputText {};

// Lines the log panel shows at most.
inline constexpr std::size_t chat_lines_shown = 20;

// The newest `chat_lines_shown` entries, newest first, as "sender: text" lines.
std::string chat_log_text(std::span<const shared::proto::ChatEntry> entries);

// Opens the chat bar, types into it, sends and closes it, key by key in the order typed.
void chat_input_system(engine::World& world);
// Rewrites the log panel's text when the log changed.
void update_chat_log(engine::World& world);

} // namespace client::ui::hud::chat
