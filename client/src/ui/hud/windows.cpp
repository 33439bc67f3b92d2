#include "ui/hud/windows.hpp"

#include "engine/ecs/world.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "world/mod.hpp"

#include <string>

namespace client::ui::hud::windows {

using namespace engine::ui;

namespace {

struct Place {
    float left;
    float top;
};

// Where a window of each kind opens.
Place place_of(WindowKind kind) {
    switch (kind) {
    case WindowKind::Inventory:
        return {60, 60};
    case WindowKind::Player:
        return {320, 60};
    case WindowKind::Vendor:
        return {620, 60};
    case WindowKind::Admin:
        return {320, 160};
    }
    return {60, 60};
}

constexpr engine::Color text_colour = engine::Color::srgb(0.95f, 0.95f, 0.95f);

} // namespace

void spawn_window(engine::Commands& commands, WindowKind kind, std::string_view title,
                  float width) {
    const Place at = place_of(kind);
    Node root;
    root.position_type = PositionType::Absolute;
    root.left = Val::px(at.left);
    root.top = Val::px(at.top);
    root.width = Val::px(width);
    root.border = UiRect::all(Val::px(2));
    root.flex_direction = FlexDirection::Column;
    const engine::Entity window = commands.spawn(
        GameWindow{engine::Entity::null(), kind}, world::GameEntity{}, BlocksClicks{},
        Interaction::None, root, BackgroundColor{engine::Color::srgb(0.12f, 0.12f, 0.16f, 0.92f)},
        BorderColor::all(engine::Color::srgb(0.35f, 0.38f, 0.42f)));

    Node bar;
    bar.width = Val::percent(100);
    bar.height = Val::px(28);
    bar.padding = UiRect::px(8, 8, 0, 0);
    bar.align_items = AlignItems::Center;
    bar.justify_content = JustifyContent::SpaceBetween;
    const engine::Entity title_bar =
        commands.spawn(DragHandle{window}, Interaction::None, bar,
                       BackgroundColor{engine::Color::srgb(0.25f, 0.28f, 0.30f)});
    commands.spawn_child(title_bar, Node{}, Text{std::string(title)}, TextFont{14.0f},
                         TextColor{text_colour});
    Node close;
    close.width = Val::px(18);
    close.height = Val::px(18);
    commands.spawn_child(title_bar, WindowCloseButton{kind}, Interaction::None, close, Text{"x"},
                         TextFont{14.0f}, TextColor{text_colour.with_alpha(0.6f)});

    Node body_node;
    body_node.padding = UiRect::all(Val::px(10));
    body_node.flex_direction = FlexDirection::Column;
    body_node.row_gap = Val::px(6);
    const engine::Entity body = commands.spawn(body_node);

    commands.insert(window, GameWindow{body, kind});
    commands.set_parent(title_bar, window);
    commands.set_parent(body, window);
}

} // namespace client::ui::hud::windows
