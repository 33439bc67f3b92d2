// The whole pre-game road in-process against the development server over loopback TCP:
// join, login, account creation, remembered name, character list, create, delete, select,
// back buttons and connection loss from every state.

#include "road_fixture.hpp"

#include "devserver/game_server.hpp"
#include "engine/ui/components.hpp"
#include "state/options.hpp"
#include "ui/screens/characters.hpp"
#include "ui/screens/create.hpp"
#include "ui/screens/login.hpp"
#include "ui/widgets/palette.hpp"

#include <gtest/gtest.h>

namespace client::ui::screens {
namespace {

using client::testing::ClientHarness;
using client::testing::TempDir;
using state::AppState;
using testing::connect_typed;
using testing::fill;

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = devserver::GameServer::start(0);
        ASSERT_TRUE(started.has_value());
        server = std::move(*started);
        c = std::make_unique<ClientHarness>(dir.path());
    }

    // Title screen to the login screen.
    void to_login() {
        connect_typed(*c, server->address());
        ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Login; }));
        c->step();
    }
    // Login screen to the character screen with a new account `name`.
    void create_account(const std::string& name) {
        fill(*c, "account name", name);
        ASSERT_TRUE(c->click_text("Create Account"));
        ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Characters; }));
        c->step();
    }
    // From the character screen: creates `name` and waits for its row.
    void create_character(const std::string& name) {
        ASSERT_TRUE(c->click_text("Create New"));
        ASSERT_EQ(c->state(), AppState::CreateCharacter);
        fill(*c, "character name", name);
        ASSERT_TRUE(c->click_text("Create"));
        ASSERT_TRUE(c->wait_until([&] {
            return c->state() == AppState::Characters &&
                   c->find_text(name + "  [Warrior]  Lv 1").has_value();
        }));
    }
    engine::Color row_colour(const std::string& name) {
        return c->background(*c->clickable(name + "  [Warrior]  Lv 1"));
    }

    TempDir dir;
    std::unique_ptr<devserver::GameServer> server;
    std::unique_ptr<ClientHarness> c;
};

TEST_F(Road, JoinTypedAddressThenLoginAndCreateAccount) {
    to_login();
    EXPECT_EQ(c->world().resource<state::Session>().server, server->address());
    EXPECT_TRUE(c->find_text("Server: " + server->address()));
    EXPECT_TRUE(c->wait_until([&] { return c->notice() == "Connected."; }));
    // The notice line follows the session one frame later at most (no order is set between
    // update_notice and dispatch_net).
    c->step();
    EXPECT_TRUE(c->find_text("Connected.")) << "the notice line shows the session's notice";

    // An empty name does nothing, by button or by Enter.
    ASSERT_TRUE(c->click_text("Login"));
    c->tap(engine::KeyCode::Enter);
    c->step(5);
    EXPECT_EQ(c->notice(), "Connected.");

    // Enter logs in with a typed name even after the field lost focus.
    fill(*c, "account name", "Alice");
    c->click_empty();
    c->tap(engine::KeyCode::Enter);
    ASSERT_TRUE(c->wait_until([&] { return c->notice() == "Account not found"; }));
    EXPECT_EQ(c->world().resource<state::Session>().account, "Alice");

    ASSERT_TRUE(c->click_text("Create Account"));
    ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Characters; }));
    c->step();
    EXPECT_TRUE(c->find_text("No characters yet \xe2\x80\x94 create one!"));
    EXPECT_EQ(c->notice(), "");
}

TEST_F(Road, CharactersCreateSelectDeleteAndEnterTheGame) {
    to_login();
    create_account("Bob");

    // Nothing is selected on entry: play and delete do nothing.
    ASSERT_TRUE(c->click_text("Join Server"));
    ASSERT_TRUE(c->click_text("Delete Selected"));
    c->step(10);
    EXPECT_EQ(c->state(), AppState::Characters);

    // "Create" with an empty name sends nothing and stays.
    ASSERT_TRUE(c->click_text("Create New"));
    ASSERT_TRUE(c->click_text("Create"));
    c->step(10);
    EXPECT_EQ(c->state(), AppState::CreateCharacter);
    EXPECT_EQ(c->notice(), "");
    ASSERT_TRUE(c->click_text("Back"));
    ASSERT_EQ(c->state(), AppState::Characters);

    create_character("Bo");
    create_character("Cy");
    EXPECT_EQ(row_colour("Bo"), widgets::button_idle);

    // A press highlights its row in that frame's rebuild.
    ASSERT_TRUE(c->click_text("Cy  [Warrior]  Lv 1"));
    EXPECT_EQ(c->world().resource<state::Session>().selected, 1u);
    EXPECT_EQ(row_colour("Cy"), widgets::button_pressed);
    EXPECT_EQ(row_colour("Bo"), widgets::button_idle);

    ASSERT_TRUE(c->click_text("Delete Selected"));
    ASSERT_TRUE(c->wait_until([&] {
        return c->notice() == "Character deleted" && !c->find_text("Cy  [Warrior]  Lv 1");
    }));
    EXPECT_TRUE(c->find_text("Bo  [Warrior]  Lv 1"));

    ASSERT_TRUE(c->click_text("Bo  [Warrior]  Lv 1"));
    ASSERT_TRUE(c->click_text("Join Server"));
    ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Game; }));
    EXPECT_EQ(c->world().resource<state::Session>().character, "Bo");
    c->step();
    EXPECT_FALSE(c->find_text("Characters")) << "entering the game builds no pre-game screen";
}

TEST_F(Road, BackButtons) {
    to_login();
    create_account("Dee");
    ASSERT_TRUE(c->click_text("Back"));
    EXPECT_EQ(c->state(), AppState::Login);
    EXPECT_TRUE(c->world().resource<net::NetClient>().connected) << "the connection stays";
    c->step();
    ASSERT_TRUE(c->click_text("Back"));
    EXPECT_EQ(c->state(), AppState::JoinServer);
    EXPECT_FALSE(c->world().resource<net::NetClient>().connected);
    EXPECT_FALSE(c->world().resource<net::NetClient>().stream.has_value());
    c->step();
    ASSERT_TRUE(c->click_text("Back"));
    EXPECT_EQ(c->state(), AppState::Intro);
}

TEST_F(Road, RememberNameWritesTheFileAndPrefillsTheNextRun) {
    to_login();
    const auto dot_shown = [&] {
        for (auto [node] :
             c->world().query<const engine::ui::Node>(engine::With<login::RememberDot>{}))
            return node.display == engine::ui::Display::Flex;
        return false;
    };
    EXPECT_FALSE(dot_shown());
    ASSERT_TRUE(c->click_text("Remember Name"));
    c->step();
    EXPECT_TRUE(dot_shown());
    state::Options saved = state::Options::load(c->options_file());
    EXPECT_TRUE(saved.remember_name);
    EXPECT_EQ(saved.saved_name, "") << "turning it on stores no name yet";

    create_account("Alice");
    EXPECT_EQ(state::Options::load(c->options_file()).saved_name, "Alice");

    // The next run opens the login screen with the name filled in and the dot shown.
    c.reset();
    c = std::make_unique<ClientHarness>(dir.path());
    to_login();
    EXPECT_EQ(c->field<login::AccountField>(), "Alice");
    EXPECT_TRUE(dot_shown());

    ASSERT_TRUE(c->click_text("Remember Name"));
    c->step();
    EXPECT_FALSE(dot_shown());
    saved = state::Options::load(c->options_file());
    EXPECT_FALSE(saved.remember_name);
    EXPECT_EQ(saved.saved_name, "");
    ASSERT_TRUE(c->click_text("Remember Name"));
    saved = state::Options::load(c->options_file());
    EXPECT_TRUE(saved.remember_name);
    EXPECT_EQ(saved.saved_name, "");
}

// Connection loss in every state from the login screen on: notice, focus cleared, back to join.
class LossFrom : public Road, public ::testing::WithParamInterface<AppState> {};

TEST_P(LossFrom, ReturnsToTheJoinScreenWithANotice) {
    const AppState where = GetParam();
    to_login();
    if (where != AppState::Login) {
        create_account("Eve");
        if (where == AppState::CreateCharacter) {
            ASSERT_TRUE(c->click_text("Create New"));
        } else if (where == AppState::Game || where == AppState::Settings) {
            create_character("Ed");
            ASSERT_TRUE(c->click_text("Ed  [Warrior]  Lv 1"));
            ASSERT_TRUE(c->click_text("Join Server"));
            ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::Game; }));
            if (where == AppState::Settings) {
                // As the pause menu does.
                c->world().resource_mut<state::SettingsReturn>().state = AppState::Game;
                c->world().resource_mut<engine::NextState<AppState>>().set(AppState::Settings);
                c->step();
            }
        }
    }
    ASSERT_EQ(c->state(), where);
    c->world().resource_mut<ui::widgets::TextFocus>().entity = engine::Entity{};
    server->stop();
    ASSERT_TRUE(c->wait_until([&] { return c->state() == AppState::JoinServer; }));
    EXPECT_EQ(c->notice(), "Disconnected: Connection lost");
    EXPECT_FALSE(c->world().resource<ui::widgets::TextFocus>().entity.has_value());
    c->step();
    EXPECT_TRUE(c->find_text("Disconnected: Connection lost"));
}

INSTANTIATE_TEST_SUITE_P(EveryState, LossFrom,
                         ::testing::Values(AppState::Login, AppState::Characters,
                                           AppState::CreateCharacter, AppState::Settings,
                                           AppState::Game),
                         [](const auto& info) { return std::string(state::name_of(info.param)); });

} // namespace
} // namespace client::ui::screens
