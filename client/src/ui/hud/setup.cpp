#include "ui/hud/setup.hpp"

#include "engine/assets/asset_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "net/net_client.hpp"
#include "proto/message.hpp"
#include "state/current_target.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/slots.hpp"
#include "ui/widgets/components.hpp"
#include "world/entities.hpp"
#include "world/input.hpp"
#include "world/mod.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace client::ui::hud::setup {

using admin::AdminOpenButton;
using admin::AdminStage;
using admin::AdminState;
using chat::ChatBar;
using chat::ChatInputText;
using chat::ChatLogText;
using namespace plates;
using slots::local_pos;
using slots::TooltipBox;
using slots::TooltipRoot;

using namespace engine::ui;
using engine::Color;
using engine::Entity;

namespace {

constexpr Color panel_bg = Color::srgb(0.12f, 0.12f, 0.16f, 0.92f);
constexpr Color button_bg = Color::srgb(0.25f, 0.28f, 0.30f);
constexpr Color border = Color::srgb(0.35f, 0.38f, 0.42f);
constexpr Color text = Color::srgb(0.95f, 0.95f, 0.95f);

// A text node of the given size and colour.
auto text_node(std::string s, float size, Color colour) {
    return std::tuple{Node{}, Text{std::move(s)}, TextFont{size}, TextColor{colour}};
}

// Spawns `parts` (a tuple of components) under `parent`.
template <class... Cs>
Entity spawn_under(engine::Commands& cmd, Entity parent, std::tuple<Cs...> parts) {
    return std::apply([&](auto&&... c) { return cmd.spawn_child(parent, std::move(c)...); },
                      std::move(parts));
}

// Absolute node at the given insets (unset ones stay automatic).
Node absolute(Val left, Val top, Val right, Val bottom) {
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = left;
    n.top = top;
    n.right = right;
    n.bottom = bottom;
    return n;
}

// A plate panel: padded column with the panel background.
Node plate_node(float left, float height) {
    Node n = absolute(Val::px(left), Val::px(12), Val::auto_(), Val::auto_());
    n.width = Val::px(220);
    n.height = Val::px(height);
    n.padding = UiRect::all(Val::px(8));
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(4);
    return n;
}

// A bar of `height` px with its fill of `fill_width` percent; returns the fill.
template <class Marker>
void spawn_bar(engine::Commands& cmd, Entity parent, float height, Color back, float fill_width,
               Color fill) {
    Node bar;
    bar.width = Val::percent(100);
    bar.height = Val::px(height);
    const Entity e = cmd.spawn_child(parent, bar, BackgroundColor{back});
    Node f;
    f.width = Val::percent(fill_width);
    f.height = Val::percent(100);
    cmd.spawn_child(e, f, BackgroundColor{fill}, Marker{});
}

void spawn_own_plate(engine::Commands& cmd, Entity root) {
    const Entity plate = cmd.spawn_child(root, plate_node(12, 70), BackgroundColor{panel_bg},
                                         BorderRadius::all(6), BlocksClicks{}, Interaction::None);
    cmd.insert(spawn_under(cmd, plate, text_node("", 15, text)), PlayerPlateText{});
    spawn_bar<PlayerHpBar>(cmd, plate, 10, Color::srgb(0.2f, 0.08f, 0.08f), 100,
                           Color::srgb(0.75f, 0.2f, 0.2f));
    spawn_bar<PlayerXpBar>(cmd, plate, 6, Color::srgb(0.2f, 0.1f, 0.3f), 0,
                           Color::srgb(0.6f, 0.2f, 0.9f));
    cmd.insert(spawn_under(cmd, plate, text_node("", 12, Color::srgb(0.2f, 0.9f, 0.2f))),
               PlayerBuffText{});
}

void spawn_target_plate(engine::Commands& cmd, Entity root) {
    Node n = plate_node(240, 54);
    n.display = Display::None;
    const Entity plate = cmd.spawn_child(root, n, BackgroundColor{panel_bg}, BorderRadius::all(6),
                                         TargetPlate{}, BlocksClicks{}, Interaction::None);
    cmd.insert(spawn_under(cmd, plate, text_node("", 15, text)), TargetPlateText{});
    spawn_bar<TargetHpBar>(cmd, plate, 10, Color::srgb(0.2f, 0.08f, 0.08f), 100,
                           Color::srgb(0.75f, 0.2f, 0.2f));
}

void spawn_chat(engine::Commands& cmd, Entity root) {
    Node log = absolute(Val::px(12), Val::auto_(), Val::auto_(), Val::px(54));
    log.width = Val::px(420);
    log.height = Val::px(220);
    log.padding = UiRect::all(Val::px(6));
    log.flex_direction = FlexDirection::ColumnReverse;
    const Entity panel =
        cmd.spawn_child(root, log, BorderRadius::all(4), BlocksClicks{}, Interaction::None,
                        BackgroundColor{Color::srgb(0.05f, 0.05f, 0.08f, 0.55f)});
    cmd.insert(spawn_under(cmd, panel, text_node("", 13, text.with_alpha(0.9f))), ChatLogText{});

    Node bar = absolute(Val::px(12), Val::auto_(), Val::auto_(), Val::px(12));
    bar.width = Val::px(420);
    bar.height = Val::px(36);
    bar.display = Display::None;
    bar.padding = UiRect::px(8, 8, 0, 0);
    bar.align_items = AlignItems::Center;
    const std::string placeholder = "Say something...";
    const Entity chat_bar = cmd.spawn_child(
        root, bar, BorderRadius::all(4), BackgroundColor{Color::srgb(0.15f, 0.15f, 0.18f)},
        ChatBar{}, BlocksClicks{}, Interaction::None,
        widgets::TextField{{}, placeholder, 120, false}, widgets::TypedByOwner{});
    cmd.insert(spawn_under(cmd, chat_bar, text_node(placeholder, 14, text.with_alpha(0.4f))),
               ChatInputText{});
}

void spawn_circle_buttons(engine::Commands& cmd, Entity root) {
    Node row = absolute(Val::auto_(), Val::auto_(), Val::px(16), Val::px(16));
    row.column_gap = Val::px(10);
    const Entity r = cmd.spawn_child(root, row);
    const std::pair<const char*, std::uint8_t> entries[] = {{"textures/gui/BackPack.png", 0},
                                                            {"textures/gui/Chest.png", 1}};
    for (const auto& [path, number] : entries) {
        Node b;
        b.width = Val::px(48);
        b.height = Val::px(48);
        b.border = UiRect::all(Val::px(2));
        const Entity button = cmd.spawn_child(
            r, b, BorderRadius::all(24), BackgroundColor{button_bg}, BorderColor::all(border),
            CircleButton{number}, BlocksClicks{}, Interaction::None);
        Node icon;
        icon.width = Val::px(26);
        icon.height = Val::px(26);
        icon.margin = UiRect::all(Val::px(9));
        cmd.spawn_child(button, icon, ImageNode{}, IconPath{path});
    }
}

void spawn_fps_text(engine::Commands& cmd, Entity root) {
    const Node n = absolute(Val::percent(50), Val::px(8), Val::auto_(), Val::auto_());
    cmd.spawn_child(root, n, Text{}, TextFont{14}, TextColor{text.with_alpha(0.9f)},
                    TextShadow{{1.5f, 1.5f}, Color::srgb(0.15f, 0.15f, 0.18f, 0.9f)}, FpsText{});
}

void spawn_admin_button(engine::Commands& cmd, Entity root) {
    Node n = absolute(Val::auto_(), Val::px(12), Val::px(16), Val::auto_());
    n.padding = UiRect::px(14, 14, 6, 6);
    n.border = UiRect::all(Val::px(2));
    const Entity b = cmd.spawn_child(root, n, BorderRadius::all(6), BackgroundColor{button_bg},
                                     BorderColor::all(border), AdminOpenButton{}, BlocksClicks{},
                                     Interaction::None);
    spawn_under(cmd, b, text_node("Admin", 13, text));
}

void spawn_tooltip(engine::Commands& cmd, Entity root) {
    Node n = absolute(Val::auto_(), Val::auto_(), Val::auto_(), Val::auto_());
    n.display = Display::None;
    n.max_width = Val::px(260);
    n.padding = UiRect::all(Val::px(8));
    n.border = UiRect::all(Val::px(1));
    const Entity tip =
        cmd.spawn_child(root, n, GlobalZIndex{50}, IgnorePicking{}, BorderRadius::all(4),
                        BackgroundColor{Color::srgb(0.04f, 0.04f, 0.08f, 0.95f)},
                        BorderColor::all(border), TooltipRoot{});
    cmd.insert(spawn_under(cmd, tip, text_node("", 13, text)), TooltipBox{});
}

// Straight-line distance between two ground points.
float ground_distance(float ax, float az, float bx, float bz) {
    return std::hypot(ax - bx, az - bz);
}

void toggle(bool& flag) {
    flag = !flag;
}

} // namespace

void setup_hud(engine::World& world) {
    engine::Commands& cmd = world.commands();
    Node n;
    n.position_type = PositionType::Absolute;
    n.width = Val::percent(100);
    n.height = Val::percent(100);
    const Entity root = cmd.spawn(HudRoot{}, world::GameEntity{}, n);
    spawn_own_plate(cmd, root);
    spawn_target_plate(cmd, root);
    spawn_chat(cmd, root);
    spawn_circle_buttons(cmd, root);
    spawn_fps_text(cmd, root);
    spawn_admin_button(cmd, root);
    spawn_tooltip(cmd, root);
}

void teardown_hud(engine::World& world) {
    world.insert_resource(HudFlags{});
    world.insert_resource(AdminState{});
    world.insert_resource(AdminStage{});
    world.insert_resource(HeldItem{});
    world.insert_resource(WorldLabels{});
    world.insert_resource(ChatLog{});
    world.insert_resource(state::CurrentTarget{});
    world.insert_resource(world::input::KeyboardCaptured{});
    world.insert_resource(widgets::TextFocus{});
}

void hud_input_system(engine::World& world) {
    HudFlags flags = world.resource<HudFlags>();

    for (auto [b, state] :
         world.query<const CircleButton, const Interaction>(engine::Changed<Interaction>{})) {
        if (state != Interaction::Pressed) continue;
        if (b.value == 0) toggle(flags.inventory_open);
        if (b.value == 1) toggle(flags.player_open);
    }

    if (const auto* pick = world.try_resource<world::input::PickResult>();
        pick && pick->entity &&
        std::holds_alternative<world::entities::EntityId::Npc>(pick->entity->value)) {
        if (const auto own = local_pos(world)) {
            const auto [x, z] = own->second;
            if (ground_distance(x, z, pick->pos.x, pick->pos.y) <= vendor_open_range)
                flags.vendor = std::get<world::entities::EntityId::Npc>(pick->entity->value).key;
        }
    }

    const auto* captured = world.try_resource<world::input::KeyboardCaptured>();
    const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
    if ((!captured || !captured->value) && keys) {
        if (keys->just_pressed(engine::KeyCode::I)) toggle(flags.inventory_open);
        if (keys->just_pressed(engine::KeyCode::E)) toggle(flags.player_open);
        if (keys->just_pressed(engine::KeyCode::Escape)) {
            const auto* target = world.try_resource<state::CurrentTarget>();
            if (flags.vendor) {
                flags.vendor.reset();
            } else if (flags.inventory_open) {
                flags.inventory_open = false;
            } else if (flags.player_open) {
                flags.player_open = false;
            } else if (flags.admin_open) {
                flags.admin_open = false;
            } else if (target && target->kind != shared::proto::TargetType::None) {
                world.insert_resource(state::CurrentTarget{});
                if (auto* net = world.try_resource_mut<net::NetClient>()) {
                    net->send(shared::proto::ClientMessage{shared::proto::ClientMessage::SetTarget{
                        shared::proto::TargetType::None, {}}});
                }
            } else {
                toggle(flags.paused);
            }
        }
    }

    // Written only on a change, so readers' change filters stay quiet.
    if (!(flags == world.resource<HudFlags>())) world.resource_mut<HudFlags>() = std::move(flags);
}

void apply_icon_paths(engine::World& world) {
    auto* assets = world.try_resource_mut<engine::AssetServer>();
    if (!assets) return;
    for (auto [path, image] : world.query<const IconPath, ImageNode>()) {
        if (std::as_const(image)->image.is_set()) continue;
        image->image = assets->load_image(path.path);
    }
}

} // namespace client::ui::hud::setup
