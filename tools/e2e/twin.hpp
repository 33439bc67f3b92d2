#pragma once
// The layout twin: the same game assembled headless at the real window's size and put into the
// state the real game is in, so its laid-out UI tells where each button, field, slot and plate
// of the real window lies, and its game camera where a world point appears on screen.

#include "engine/app/app.hpp"
#include "engine/platform/headless_app.hpp"
#include "proto/mob_kind.hpp"
#include "proto/records.hpp"
#include "proto/world_snapshot.hpp"
#include "screen.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/player_data.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/windows.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace e2e {

// What the twin's game shows: who plays, what they carry, the world, the open panels.
struct GameView {
    std::string account;
    std::string character;
    client::state::PlayerData data;
    shared::proto::WorldSnapshot snapshot;
    client::ui::hud::HudFlags flags;
    client::state::CurrentTarget target;
};

class Twin {
public:
    explicit Twin(const std::filesystem::path& dir);

    // Moves to a pre-game `state` with `notice` and, when given, a new character list.
    void show(client::state::AppState state, const std::string& notice,
              std::optional<std::vector<shared::proto::CharacterSummary>> characters = {});
    // The rectangle of the node that takes clicks for the text `text` (the text's nearest
    // ancestor with a pointer state).
    Rect clickable(const std::string& text);
    // The label of the field with `placeholder` while it holds `value` and has the focus.
    Rect field_label(const std::string& placeholder, const std::string& value);

    // Enters the game showing `view`.
    void show_game(const GameView& view);
    // The one node carrying `Marker`.
    template <class Marker>
    Rect node() {
        return first(typeid(Marker).name(),
                     [this](engine::Entity e) { return app_.world().has<Marker>(e); });
    }
    Rect cell(std::uint64_t index);
    Rect equip_slot(std::uint8_t slot);
    Rect vendor_row(const std::string& item);
    Rect window(client::ui::hud::windows::WindowKind kind);
    Rect circle_button(std::uint8_t which);
    // The mob catalogue's window, opened over the others.
    Rect admin_window();
    // The catalogue card of `kind` (the catalogue open).
    Rect mob_card(shared::proto::MobKind kind);
    // The detail view's "< Back" button; the catalogue shows its cards again afterwards.
    Rect admin_back();
    // Closes the catalogue.
    void close_admin();
    // The pause menu's button `label`; the menu is closed again afterwards.
    Rect pause_button(const std::string& label);
    // The chat bar's typed text while it holds `value`.
    Rect chat_input(const std::string& value);
    // The width of `text` at `size` in the default font.
    float text_width(const std::string& text, float size);
    // Where the game camera shows the ground point `p` at the height picking uses.
    std::optional<Point> project(shared::proto::Vec2 p);

private:
    Rect rect_of(engine::Entity e);
    // The first laid-out node for which `pred` holds.
    Rect first(const std::string& what, const std::function<bool(engine::Entity)>& pred);

    engine::App app_;
    std::unique_ptr<engine::HeadlessApp> headless_;
};

} // namespace e2e
