#pragma once
// What a pre-game button does. Every pre-game button carries one, beside MenuButton.

#include <cstdint>

namespace client::ui::screens {

enum class MenuAction : std::uint8_t {
    JoinServer = 0,
    Settings = 1,
    Quit = 2,
    Connect = 3,
    LocalServer = 4,
    PublicServer = 5,
    Back = 6,
    Login = 7,
    CreateAccount = 8,
    EnterWorld = 9, // the character screen's "Join Server"
    CreateNew = 10,
    DeleteSelected = 11,
    Create = 12,
    ToggleFullscreen = 13,
    ToggleVsync = 14,
    FrameLimitDown = 15,
    FrameLimitUp = 16,
    ToggleRemember = 17,
};

} // namespace client::ui::screens
