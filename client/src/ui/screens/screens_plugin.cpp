/*
 * Ties the pre-game screens to the app's states and schedule. A button press makes a screen's
 * update request another state; the transition then runs the old screen's exit systems and the new
 * screen's entry systems. A new screen therefore needs an entry system, an exit system and a gated
 * update here.
 */
#include "ui/screens/screens_plugin.hpp"

#include "net/server_address.hpp"

#include "state/app_state.hpp"
#include "ui/screens/characters.hpp"
#include "ui/screens/create.hpp"
#include "ui/screens/intro.hpp"
#include "ui/screens/join.hpp"
#include "ui/screens/login.hpp"
#include "ui/screens/notice.hpp"
#include "ui/screens/settings.hpp"
#include "ui/widgets/button_hover.hpp"
#include "ui/widgets/despawn_menu.hpp"
#include "ui/widgets/text_field.hpp"

namespace client::ui::screens {

void ScreensPlugin::build(engine::App& app) const {
    using engine::in_state;
    using engine::OnEnter;
    using engine::OnExit;
    using state::AppState;

    // The join screen reads this resource unconditionally while building its buttons, so it must
    // exist before that state is entered.
    app.init_resource<net::PublicServer>();
    app.add_systems(OnEnter(AppState::Intro), intro::setup_intro);
    app.add_systems(OnEnter(AppState::JoinServer), join::setup_join_server);
    app.add_systems(OnEnter(AppState::Login), login::setup_login);
    app.add_systems(OnEnter(AppState::Characters), characters::setup_characters);
    app.add_systems(OnEnter(AppState::CreateCharacter), create::setup_create_character);
    app.add_systems(OnEnter(AppState::Settings), settings::setup_settings);

    // One system serves all screens, since each root carries MenuRoot. A state left out here would
    // keep its menu alive beneath the next screen.
    for (AppState s : {AppState::Intro, AppState::Login, AppState::Characters,
                       AppState::CreateCharacter, AppState::Settings})
        app.add_systems(OnExit(s), widgets::despawn_menu);
    // Registered apart from the loop because this exit also has to abandon a pending connection
    // attempt.
    app.add_systems(OnExit(AppState::JoinServer), widgets::despawn_menu, join::cleanup_join_server);

    // These run without a state condition; they find their widgets by component and have nothing
    // to do where none exist.
    app.add_systems(engine::Update, widgets::text_field_system, widgets::button_hover_system,
                    update_notice);

    app.add_systems(engine::Update, intro::update_intro).run_if(in_state(AppState::Intro));
    // Between the poll and the dispatch: this screen, not dispatch, reports a failed attempt.
    app.add_systems(engine::Update, join::update_join_server)
        .run_if(in_state(AppState::JoinServer))
        .after(join::net_poll_label)
        .before(join::dispatch_label);
    app.add_systems(engine::Update, login::update_login, login::update_remember_dot)
        .run_if(in_state(AppState::Login));
    app.add_systems(engine::Update, characters::update_characters)
        .run_if(in_state(AppState::Characters));
    app.add_systems(engine::Update, create::update_create_character)
        .run_if(in_state(AppState::CreateCharacter));
    app.add_systems(engine::Update, settings::update_settings, settings::update_settings_labels)
        .run_if(in_state(AppState::Settings));
}

} // namespace client::ui::screens
