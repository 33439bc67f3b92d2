#pragma once
// The screen state machine: one state per screen, compared by number where an order matters.

#include <cstdint>
#include <string_view>

namespace client::state {

enum class AppState : std::uint8_t {
    Intro = 0,
    JoinServer = 1,
    Login = 2,
    Characters = 3,
    CreateCharacter = 4,
    Settings = 5,
    Game = 6,
};

// The variant's own name, for diagnostics.
constexpr std::string_view name_of(AppState s) {
    constexpr std::string_view names[] = {"Intro",           "JoinServer", "Login", "Characters",
                                          "CreateCharacter", "Settings",   "Game"};
    return names[static_cast<std::uint8_t>(s)];
}

// Where the settings screen returns to.
struct SettingsReturn {
    AppState state = AppState::Intro;
};

} // namespace client::state
