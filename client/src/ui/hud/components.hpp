#pragma once
// Components of the HUD tree that `setup_hud` builds; the systems that write each node are
// named beside it.

#include <cstdint>
#include <string>

namespace client::ui::hud {

// The HUD's root node.
struct HudRoot {};
// 0 toggles the inventory window, 1 the player window (hud_input_system).
struct CircleButton {
    std::uint8_t value = 0;
};
// Asset path of an image still to be loaded into the node's image (apply_icon_paths).
struct IconPath {
    std::string path;
};

// Own plate, target plate and FPS text (plates).
struct PlayerPlateText {};
struct PlayerHpBar {};
struct PlayerXpBar {};
struct PlayerBuffText {};
struct TargetPlate {};
struct TargetPlateText {};
struct TargetHpBar {};
struct FpsText {};

// Chat log panel text, chat bar and its text (chat).
struct ChatLogText {};
struct ChatBar {};
struct ChatInputText {};

// The "Admin" button that toggles the mob catalogue (admin).
struct AdminOpenButton {};

// Tooltip panel and its text (slots).
struct TooltipRoot {};
struct TooltipBox {};

} // namespace client::ui::hud
