#pragma once
// The pre-game screens in the app.
//
// What: builds each screen on entering its AppState and despawns it on leaving; runs the
// shared menu systems (text fields, button hover, notice) every frame in every state, and each
// screen's update only in its own state. Not: the network systems or the game world.
// Use: app.add_plugin(ScreensPlugin{}) after the core resources (NetClient, Session,
// SettingsReturn, TextFocus, Options) and AppState exist.

#include "engine/app/app.hpp"

namespace client::ui::screens {

struct ScreensPlugin {
    void build(engine::App& app) const;
};

} // namespace client::ui::screens
