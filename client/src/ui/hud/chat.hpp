#pragma once
// The chat: the markers of the log panel's text, the chat bar and its text.

namespace client::ui::hud::chat {

struct ChatLogText {};
struct ChatBar {};
struct ChatInputText {};

} // namespace client::ui::hud::chat
