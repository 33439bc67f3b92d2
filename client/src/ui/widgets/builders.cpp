/*
 * Assembles the nodes that the pre-game screens share. The root is a centred column, and the other
 * builders attach their widget to the parent they are given, so the order of calls is the order on
 * screen. Clickable widgets are returned so the caller can insert its own markers on them.
 */
#include "ui/widgets/builders.hpp"

#include "engine/ecs/world.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "ui/widgets/components.hpp"
#include "ui/widgets/palette.hpp"

#include <utility>

namespace client::ui::widgets {

using namespace engine::ui;

engine::Entity spawn_screen_root(engine::Commands& cmd) {
    Node node;
    node.width = Val::percent(100);
    node.height = Val::percent(100);
    node.flex_direction = FlexDirection::Column;
    node.align_items = AlignItems::Center;
    node.justify_content = JustifyContent::Center;
    // The gap separates all children of the root, so screens need no spacers of their own.
    node.row_gap = Val::px(14);
    return cmd.spawn(MenuRoot{}, node, BackgroundColor{screen_background});
}

void spawn_title(engine::Commands& cmd, engine::Entity parent, std::string text, float size) {
    Node node;
    // Adds to the root's row gap: the first widget below a title sits 20 + 14 = 34 px away.
    node.margin.bottom = Val::px(20);
    cmd.spawn_child(parent, node, Text{std::move(text)}, TextFont{size}, TextColor{text_colour});
}

engine::Entity spawn_menu_button(engine::Commands& cmd, engine::Entity parent, std::string label) {
    Node node;
    node.width = Val::px(240);
    node.height = Val::px(64);
    node.justify_content = JustifyContent::Center;
    node.align_items = AlignItems::Center;
    // No MenuButton is added here. Until the caller inserts it, button_hover_system skips this
    // button and it keeps the idle colour.
    const engine::Entity button =
        cmd.spawn_child(parent, Button{}, Interaction::None, node, BackgroundColor{button_idle},
                        BorderRadius::all(6.0f));
    cmd.spawn_child(button, Node{}, Text{std::move(label)}, TextFont{22.0f},
                    TextColor{text_colour});
    return button;
}

engine::Entity spawn_text_field(engine::Commands& cmd, engine::Entity parent,
                                std::string placeholder, std::size_t max_len, bool address_only) {
    Node node;
    node.width = Val::px(300);
    node.height = Val::px(40);
    node.padding = UiRect::px(10, 10, 0, 0);
    node.border = UiRect::all(Val::px(2));
    node.align_items = AlignItems::Center;
    node.justify_content = JustifyContent::Start;
    const engine::Entity field = cmd.spawn_child(
        parent, FocusPolicy::Block, Interaction::None,
        TextField{{}, placeholder, max_len, address_only}, node, BackgroundColor{field_background},
        BorderColor::all(engine::Color::none()), BorderRadius::all(4.0f));
    cmd.spawn_child(field, Node{}, Text{std::move(placeholder)}, TextFont{18.0f},
                    TextColor{placeholder_colour}, TextFieldLabel{});
    return field;
}

} // namespace client::ui::widgets
