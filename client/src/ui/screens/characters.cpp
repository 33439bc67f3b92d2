/*
 * Shows the account's characters and turns presses into messages to the server or state requests.
 * Entering the screen asks for the list and spawns an empty container; `update_characters` fills
 * it once `Session::list_version` differs from the version last shown. The selection is an index
 * into `Session::characters`, shared by the rows, the highlight and the Join and Delete buttons.
 * Deleting changes nothing locally: the rows follow the session's list when its version moves.
 */
#include "ui/screens/characters.hpp"

#include "bounds/excess_log.hpp"
#include "bounds/shown_text.hpp"

#include "engine/ui/components.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "net/net_client.hpp"
#include "state/session.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"
#include "ui/widgets/palette.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace client::ui::screens::characters {

using namespace engine::ui;
using shared::proto::ClientMessage;

namespace {

// The last list version shown; kept for the whole run, across visits of the screen.
struct SeenVersion {
    std::uint64_t value = 0;
};

// The action sits on the same entity as `Interaction`, which is what the query in `actions` needs
// to find it. The height of 48 is also counted in `rows_that_fit`, so the two must change
// together.
void spawn_small_button(engine::Commands& cmd, engine::Entity parent, std::string label,
                        MenuAction action) {
    Node node;
    node.width = Val::px(170);
    node.height = Val::px(48);
    node.justify_content = JustifyContent::Center;
    node.align_items = AlignItems::Center;
    const engine::Entity b =
        cmd.spawn_child(parent, Button{}, Interaction::None, widgets::MenuButton{}, action, node,
                        BackgroundColor{widgets::button_idle}, BorderRadius::all(6.0f));
    cmd.spawn_child(b, Node{}, Text{std::move(label)}, TextFont{18.0f},
                    TextColor{widgets::text_colour});
}

void rebuild(engine::World& world) {
    engine::Entity list{};
    int count = 0;
    for (auto [e] : world.query<engine::Entity>(engine::With<CharacterListRoot>{})) {
        list = e;
        ++count;
    }
    // Rows need exactly one container to go into; with none or several, nothing is touched.
    if (count != 1) return;
    auto& cmd = world.commands();
    cmd.despawn_descendants(list);
    const auto& session = world.resource<state::Session>();
    const auto* viewport = world.try_resource<UiViewport>();
    // Without a viewport a height of 720 is assumed, which gives 10 rows.
    const std::size_t fit = rows_that_fit(viewport ? viewport->logical_size.y : 720.0f);
    if (session.characters.size() > fit)
        bounds::log_excess(world, bounds::Excess::ListRows,
                           "a character list longer than the screen shows was cut to its rows");
    // Rows are taken from the front of the list, so row j shows `characters[j]` and its
    // `CharacterRow` index can be used as the selection unchanged.
    const std::vector<shared::proto::CharacterSummary> rows(
        session.characters.begin(),
        session.characters.begin() +
            static_cast<std::ptrdiff_t>(std::min(fit, session.characters.size())));
    const std::size_t selected = session.selected;
    if (rows.empty()) {
        cmd.spawn_child(list, Node{}, Text{std::string(empty_list_text)}, TextFont{18.0f},
                        TextColor{widgets::text_colour.with_alpha(0.6f)});
        return;
    }
    for (std::size_t j = 0; j < rows.size(); ++j) {
        Node node;
        node.width = Val::px(400);
        node.height = Val::px(44);
        node.padding = UiRect::px(12, 12, 0, 0);
        node.align_items = AlignItems::Center;
        node.justify_content = JustifyContent::Start;
        const engine::Color bg = j == selected ? widgets::button_pressed : widgets::button_idle;
        const engine::Entity row =
            cmd.spawn_child(list, Button{}, Interaction::None, CharacterRow{j}, node,
                            BackgroundColor{bg}, BorderRadius::all(4.0f));
        cmd.spawn_child(row, Node{}, Text{row_text(rows[j])}, TextFont{18.0f},
                        TextColor{widgets::text_colour});
    }
}

} // namespace

std::size_t rows_that_fit(float height) {
    // The screen's column: title line 56 + its margin 20, list, buttons 48, notice line 19,
    // and three gaps of 14 between them.
    constexpr float others = 56.0f + 20.0f + 48.0f + 19.0f + 3.0f * 14.0f;
    // These repeat the row height in `rebuild` and the list's `row_gap` in `setup_characters`; a
    // change there must be made here as well.
    constexpr float row = 44.0f, gap = 6.0f;
    const float room = height - others;
    // Written as a negation so that a NaN height also ends here instead of reaching the integer
    // conversion. Heights under 229 (185 for the rest plus one row) give 1.
    if (!(room >= row)) return 1;
    // n rows have only n - 1 gaps, hence the extra gap in the numerator. For 720: room is 535, and
    // 541 / 50 rounds down to 10; those rows take 494, while 11 would need 544.
    return static_cast<std::size_t>((room + gap) / (row + gap));
}

std::string row_text(const shared::proto::CharacterSummary& s) {
    return bounds::shown_name(s.name) + "  [" + bounds::shown_name(s.class_) + "]  Lv " +
           std::to_string(s.level);
}

void setup_characters(engine::World& world) {
    // An index left from an earlier visit could point at another character in the new list.
    world.resource_mut<state::Session>().selected = state::no_selection;
    world.resource_mut<net::NetClient>().send(ClientMessage{ClientMessage::ListCharacters{}});

    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, "Characters", 48.0f);
    Node list;
    list.flex_direction = FlexDirection::Column;
    // Room kept even when the list is short: three rows take 3 * 44 + 2 * 6 = 144, so the buttons
    // below move only from the fourth row on.
    list.min_height = Val::px(180);
    list.row_gap = Val::px(6);
    cmd.spawn_child(root, list, CharacterListRoot{});
    Node buttons;
    buttons.column_gap = Val::px(10);
    const engine::Entity row = cmd.spawn_child(root, buttons);
    spawn_small_button(cmd, row, "Join Server", MenuAction::EnterWorld);
    spawn_small_button(cmd, row, "Create New", MenuAction::CreateNew);
    spawn_small_button(cmd, row, "Delete Selected", MenuAction::DeleteSelected);
    spawn_small_button(cmd, row, "Back", MenuAction::Back);
    spawn_notice(cmd, root);
}

// The order matters: selection comes first, so a button handled in the same run acts on the new
// row, and the rebuild comes last, so it draws the final selection.
void update_characters(engine::World& world) {
    // 1. Row selection; the last pressed row in query order wins.
    bool row_pressed = false;
    std::size_t pressed_index = 0;
    for (auto [state, row] :
         world.query<const Interaction, const CharacterRow>(engine::Changed<Interaction>{})) {
        if (state == Interaction::Pressed) {
            pressed_index = row.index;
            row_pressed = true;
        }
    }
    if (row_pressed) world.resource_mut<state::Session>().selected = pressed_index;

    // 2. Buttons.
    for (MenuAction a : actions(world)) {
        const auto& session = world.resource<state::Session>();
        // Guards each index into `characters` below; it fails when nothing is selected and when
        // the list has become shorter than the selected index.
        const bool has_selection = session.selected < session.characters.size();
        switch (a) {
        case MenuAction::Back:
            request_state(world, state::AppState::Login);
            break;
        case MenuAction::EnterWorld:
            if (has_selection) {
                auto& s = world.resource_mut<state::Session>();
                // The name is stored in the session before it is sent. No state change is
                // requested here, so this press alone does not leave the screen.
                s.character = s.characters[s.selected].name;
                world.resource_mut<net::NetClient>().send(
                    ClientMessage{ClientMessage::SelectCharacter{s.character}});
            }
            break;
        case MenuAction::CreateNew:
            request_state(world, state::AppState::CreateCharacter);
            break;
        case MenuAction::DeleteSelected:
            if (has_selection) {
                world.resource_mut<net::NetClient>().send(ClientMessage{
                    ClientMessage::DeleteCharacter{session.characters[session.selected].name}});
            }
            break;
        // `MenuAction` is shared with other screens; actions without a button here are ignored.
        default:
            break;
        }
    }

    // 3. Rebuild on a new list version, or to show a pressed row's highlight.
    auto& seen = world.local<SeenVersion>();
    const std::uint64_t version = world.resource<state::Session>().list_version;
    // Any difference counts, not only a higher number. A row press in the same run needs no second
    // rebuild, since this one already draws the new highlight.
    if (version != seen.value) {
        seen.value = version;
        rebuild(world);
    } else if (row_pressed) {
        rebuild(world);
    }
}

} // namespace client::ui::screens::characters
