#pragma once
// The character screen (AppState::Characters): the account's characters as selectable rows,
// "Join Server" (plays the selected one), "Create New", "Delete Selected" and "Back".
//
// The rows are rebuilt whenever Session::list_version moves past the version last shown (kept
// across visits) or a row is pressed, so a press shows its highlight in the same frame.

#include "engine/ecs/world.hpp"
#include "proto/records.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace client::ui::screens::characters {

// The container whose children are the rows.
struct CharacterListRoot {};
// A clickable row; `index` is its summary's position in Session::characters.
struct CharacterRow {
    std::size_t index = 0;
};

inline constexpr std::string_view empty_list_text = "No characters yet \u2014 create one!";

// A row's caption: "name  [class]  Lv level".
std::string row_text(const shared::proto::CharacterSummary& summary);

// Rows the character list shows in a window `height` logical pixels tall: as many 44 px rows
// (6 px apart) as fit beside the title, the buttons and the notice line, and at least one.
// Summaries past them get no row, so a list of any length costs one screen of rows.
std::size_t rows_that_fit(float height);

// Clears the selection, asks for the list and builds the screen; on entering the state.
void setup_characters(engine::World& world);
// Row selection, buttons and list rebuilds; every frame in AppState::Characters.
void update_characters(engine::World& world);

} // namespace client::ui::screens::characters
