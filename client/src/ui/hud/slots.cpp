#include "ui/hud/slots.hpp"

#include "bounds/shown_text.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "equipment/equip_slot.hpp"
#include "items/catalogue.hpp"
#include "items/vendor_order.hpp"
#include "net/net_client.hpp"
#include "proto/message.hpp"
#include "state/session.hpp"
#include "theme/item_icon.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_flags.hpp"
#include "world/entities.hpp"
#include "world/mod.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace client::ui::hud::slots {

using namespace engine::ui;
using engine::Color;
using engine::Entity;
using shared::equipment::EquipSlot;
using shared::proto::ClientMessage;

namespace {

constexpr Color text = Color::srgb(0.95f, 0.95f, 0.95f);
constexpr Color slot_bg = Color::srgb(0.08f, 0.08f, 0.1f);
constexpr Color slot_border = Color::srgb(0.35f, 0.38f, 0.42f);
constexpr std::size_t shown_slots = 15;

// The icon image of a catalogued item (the default image without an asset loader).
ImageNode icon_of(const shared::items::ItemDef& def, engine::AssetServer* assets) {
    if (!assets) return ImageNode{};
    return ImageNode{assets->load_image(theme::item_icon_path(def.icon))};
}

Node square(float edge) {
    Node n;
    n.width = Val::px(edge);
    n.height = Val::px(edge);
    return n;
}

Entity spawn_text(engine::Commands& cmd, Entity parent, std::string s, float size,
                  float alpha = 1.0f) {
    return cmd.spawn_child(parent, Node{}, Text{bounds::shown_text(s)}, TextFont{size},
                           TextColor{text.with_alpha(alpha)});
}

// A flex row with a column gap of 3.
Entity spawn_row(engine::Commands& cmd, Entity parent) {
    Node n;
    n.column_gap = Val::px(3);
    return cmd.spawn_child(parent, n);
}

std::string slot_key(EquipSlot s) {
    return std::string(shared::equipment::equip_slot_key(s));
}

bool shift_held(const engine::World& world) {
    const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
    return keys && keys->any_pressed({engine::KeyCode::ShiftLeft, engine::KeyCode::ShiftRight});
}

// Sends one request; without a connection it is dropped.
template <class M>
void send(engine::World& world, M message) {
    if (auto* net = world.try_resource_mut<net::NetClient>())
        net->send(ClientMessage{std::move(message)});
}

// The stack in slot i, if any.
const shared::inventory::ItemStack* stack_at(const state::PlayerData& data, std::uint64_t i) {
    if (!data.inventory || i >= data.inventory->slots.size()) return nullptr;
    const auto& slot = data.inventory->slots[i];
    return slot ? &*slot : nullptr;
}

// A one-unit stack of `name`, or none when the catalogue does not know it.
std::optional<shared::inventory::ItemStack> single(std::string_view name) {
    auto made = shared::inventory::ItemStack::create(name, 1);
    if (!made.ok()) return std::nullopt;
    return std::move(made.value());
}

// The cursor in logical px of the one primary window, if it reports one.
std::optional<glm::vec2> cursor(engine::World& world) {
    const auto e = engine::primary_window(world);
    if (!e) return std::nullopt;
    const auto* w = world.get<engine::Window>(*e);
    return w ? w->cursor_position() : std::nullopt;
}

void press_inventory(engine::World& world, HeldItem& held, std::uint64_t i, bool shift) {
    const auto& data = world.resource<state::PlayerData>();
    if (!held.source) {
        if (const auto* s = stack_at(data, i)) {
            held.stack = *s;
            held.source = HeldSource{HeldSource::Inventory{i}};
        }
        return;
    }
    if (const auto* eq = std::get_if<HeldSource::Equipment>(&held.source->value)) {
        send(world, ClientMessage::UnequipItem{slot_key(eq->slot)});
    } else {
        const auto from = std::get<HeldSource::Inventory>(held.source->value).slot;
        std::int32_t amount = held.stack ? held.stack->amount : 0;
        if (shift && amount > 0) amount = 1;
        send(world, ClientMessage::InventoryMove{from, i, amount});
    }
    held = HeldItem{};
}

void press_equipment(engine::World& world, HeldItem& held, EquipSlot s) {
    const auto& data = world.resource<state::PlayerData>();
    if (!held.source) {
        const auto it = data.equipment.find(slot_key(s));
        if (it != data.equipment.end()) {
            held.stack = single(it->second);
            held.source = HeldSource{HeldSource::Equipment{s}};
        }
        return;
    }
    if (const auto* eq = std::get_if<HeldSource::Equipment>(&held.source->value)) {
        send(world, ClientMessage::MoveEquipment{slot_key(eq->slot), slot_key(s)});
    } else {
        const auto from = std::get<HeldSource::Inventory>(held.source->value).slot;
        send(world, ClientMessage::EquipItem{from, slot_key(s)});
    }
    held = HeldItem{};
}

// Replaces the held-item picture to match what is held.
void refresh_held_visual(engine::World& world, const HeldItem& held) {
    engine::Commands& cmd = world.commands();
    for (auto [e] : world.query<Entity>(engine::With<HeldItemVisual>{}))
        cmd.despawn_recursive(e);
    if (!held.stack) return;
    const auto* def = shared::items::item_by_name(held.stack->name);
    if (!def) return;
    Node n = square(32);
    n.position_type = PositionType::Absolute;
    // The picture is replaced every frame after held_item_follow may have run, so it starts
    // at the cursor; left at auto it would show in the corner.
    if (const auto at = cursor(world)) {
        n.left = Val::px(at->x + 6);
        n.top = Val::px(at->y + 6);
    }
    cmd.spawn(HeldItemVisual{}, world::GameEntity{}, n,
              icon_of(*def, world.try_resource_mut<engine::AssetServer>()));
}

} // namespace

std::string_view equip_slot_label(std::uint8_t slot) {
    static constexpr std::array<std::string_view, 12> labels{
        "Main Hand", "Off Hand", "Head",  "Neck",     "Chest",    "Legs",
        "Feet",      "Wrists",   "Hands", "Finger 1", "Finger 2", "Back"};
    return slot < labels.size() ? labels[slot] : std::string_view{};
}

std::string stats_line(const shared::equipment::Stats& s) {
    const std::string hp = std::to_string(s.max_health);
    return "HP: " + hp + " / " + hp + "   Attack: " + std::to_string(s.base_damage) + " + " +
           std::to_string(s.bonus_dice) + "d4   Armor: " + std::to_string(s.armor);
}

std::string catalogue_tooltip(std::string_view item) {
    const auto* def = shared::items::item_by_name(item);
    if (!def) return {};
    std::string out;
    for (std::size_t i = 0; i < def->tooltip.size(); ++i) {
        if (i) out += '\n';
        out += def->tooltip[i];
    }
    return out;
}

std::optional<std::pair<std::string, std::pair<float, float>>> local_pos(engine::World& world) {
    const auto* session = world.try_resource<state::Session>();
    if (!session) return std::nullopt;
    const std::string key = session->char_key();
    for (auto [id, target] :
         world.query<const world::entities::EntityId, const world::entities::RenderTarget>()) {
        const auto* player = std::get_if<world::entities::EntityId::Player>(&id.value);
        if (player && player->key == key)
            return std::pair{key, std::pair{target.position.x, target.position.z}};
    }
    return std::nullopt;
}

void build_inventory_content(engine::Commands& cmd, Entity body,
                             const std::optional<shared::inventory::Inventory>& inventory,
                             engine::AssetServer* assets) {
    const std::size_t count = inventory ? inventory->slots.size() : shown_slots;
    for (std::size_t r = 0; r < 3; ++r) {
        const Entity row = spawn_row(cmd, body);
        for (std::size_t c = 0; c < 5; ++c) {
            const std::size_t i = 5 * r + c;
            Node n = square(40);
            n.border = UiRect::all(Val::px(1));
            n.align_items = AlignItems::Center;
            n.justify_content = JustifyContent::Center;
            const Entity cell =
                cmd.spawn_child(row, n, BackgroundColor{slot_bg}, BorderColor::all(slot_border),
                                Interaction::None, InvSlot{i});
            if (!inventory || i >= count || !inventory->slots[i]) continue;
            const auto& stack = *inventory->slots[i];
            const auto* def = shared::items::item_by_name(stack.name);
            if (!def) continue;
            cmd.insert(cell, TooltipText{catalogue_tooltip(stack.name)});
            cmd.spawn_child(cell, square(30), icon_of(*def, assets));
            if (stack.amount >= 2) {
                Node at;
                at.position_type = PositionType::Absolute;
                at.right = Val::px(2);
                at.bottom = Val::px(0);
                cmd.spawn_child(cell, at, Text{std::to_string(stack.amount)}, TextFont{12},
                                TextColor{text});
            }
        }
    }
}

void build_player_content(engine::Commands& cmd, Entity body, const state::PlayerData& data,
                          engine::AssetServer* assets) {
    spawn_text(cmd, body, stats_line(data.stats), 13, 0.8f);
    for (std::uint8_t r = 0; r < 6; ++r) {
        const Entity row = spawn_row(cmd, body);
        for (std::uint8_t s = 2 * r; s < 2 * r + 2; ++s) {
            Node n;
            n.width = Val::px(130);
            n.height = Val::px(40);
            n.padding = UiRect::px(4, 4, 0, 0);
            n.border = UiRect::all(Val::px(1));
            n.column_gap = Val::px(6);
            n.align_items = AlignItems::Center;
            const Entity button =
                cmd.spawn_child(row, n, BackgroundColor{slot_bg}, BorderColor::all(slot_border),
                                Interaction::None, EquipSlotButton{s});
            const auto it = data.equipment.find(slot_key(static_cast<EquipSlot>(s)));
            if (it == data.equipment.end()) {
                spawn_text(cmd, button, std::string(equip_slot_label(s)), 11, 0.35f);
                continue;
            }
            const std::string& name = it->second;
            const auto* def = shared::items::item_by_name(name);
            if (def) {
                cmd.insert(button, TooltipText{catalogue_tooltip(name)});
                cmd.spawn_child(button, square(24), icon_of(*def, assets));
            }
            spawn_text(cmd, button, def ? std::string(def->display_name) : bounds::shown_name(name),
                       11);
        }
    }
}

bool build_vendor_content(engine::Commands& cmd, Entity body,
                          const shared::proto::WorldSnapshot& snapshot, std::string_view npc_key,
                          engine::AssetServer* assets) {
    const auto npc = snapshot.npcs.find(std::string(npc_key));
    if (npc == snapshot.npcs.end()) return false;
    const auto& offers = npc->second.stock;
    std::vector<shared::proto::StockEntry> stock(
        offers.begin(),
        offers.begin() + static_cast<std::ptrdiff_t>(std::min(offers.size(), max_vendor_rows)));
    std::stable_sort(stock.begin(), stock.end(), [](const auto& a, const auto& b) {
        return shared::items::vendor_sort_order(a.item_name) <
               shared::items::vendor_sort_order(b.item_name);
    });
    for (const auto& entry : stock) {
        Node n;
        n.width = Val::percent(100);
        n.height = Val::px(44);
        n.padding = UiRect::px(6, 6, 0, 0);
        n.border = UiRect::all(Val::px(1));
        n.column_gap = Val::px(8);
        n.align_items = AlignItems::Center;
        const Entity row =
            cmd.spawn_child(body, n, BackgroundColor{slot_bg}, BorderColor::all(slot_border),
                            Interaction::None, VendorItemButton{entry.item_name});
        const auto* def = shared::items::item_by_name(entry.item_name);
        const std::string price =
            bounds::shown_name(entry.cost_item) + " x" + std::to_string(entry.cost_amount);
        if (def) {
            cmd.insert(row, TooltipText{catalogue_tooltip(entry.item_name) + "\nCost : " + price});
            cmd.spawn_child(row, square(30), icon_of(*def, assets));
        }
        spawn_text(cmd, row,
                   (def ? std::string(def->display_name) : bounds::shown_name(entry.item_name)) +
                       "\n" + price,
                   12);
    }
    return offers.size() > stock.size();
}

void slot_click_system(engine::World& world) {
    if (!world.has_resource<state::PlayerData>()) return;
    HeldItem held = world.resource<HeldItem>();
    const bool shift = shift_held(world);

    std::vector<std::uint64_t> cells;
    for (auto [slot, state] :
         world.query<const InvSlot, const Interaction>(engine::Changed<Interaction>{}))
        if (state == Interaction::Pressed) cells.push_back(slot.index);
    std::vector<EquipSlot> buttons;
    for (auto [b, state] :
         world.query<const EquipSlotButton, const Interaction>(engine::Changed<Interaction>{}))
        if (state == Interaction::Pressed && b.slot < 12)
            buttons.push_back(static_cast<EquipSlot>(b.slot));
    std::vector<std::string> rows;
    for (auto [row, state] :
         world.query<const VendorItemButton, const Interaction>(engine::Changed<Interaction>{}))
        if (state == Interaction::Pressed) rows.push_back(row.item_name);

    for (const std::uint64_t i : cells)
        press_inventory(world, held, i, shift);
    for (const EquipSlot s : buttons)
        press_equipment(world, held, s);
    const auto& vendor = world.resource<HudFlags>().vendor;
    for (const std::string& item : rows)
        if (vendor) send(world, ClientMessage::BuyItem{*vendor, item, 1});

    refresh_held_visual(world, held);
    if (!(held == world.resource<HeldItem>())) world.resource_mut<HeldItem>() = std::move(held);
}

void mouse_click_system(engine::World& world) {
    const auto* mouse = world.try_resource<engine::ButtonInput<engine::MouseButton>>();
    if (!mouse || !mouse->just_pressed(engine::MouseButton::Right)) return;
    if (!world.has_resource<state::PlayerData>()) return;
    const bool shift = shift_held(world);
    const auto& data = world.resource<state::PlayerData>();

    for (auto [slot, state] : world.query<const InvSlot, const Interaction>()) {
        if (state != Interaction::Hovered) continue;
        const auto* s = stack_at(data, slot.index);
        if (!s) continue;
        const auto* def = shared::items::item_by_name(s->name);
        if (shift && s->amount > 1) {
            world.resource_mut<HeldItem>() =
                HeldItem{single(s->name), HeldSource{HeldSource::Inventory{slot.index}}};
        } else if (s->name == "Bread") {
            send(world, ClientMessage::UseItem{slot.index});
        } else if (def && def->item_type == shared::items::ItemType::Equipment) {
            send(world, ClientMessage::EquipItem{slot.index, {}});
        }
        return;
    }
    for (auto [b, state] : world.query<const EquipSlotButton, const Interaction>()) {
        if (state != Interaction::Hovered || b.slot >= 12) continue;
        send(world, ClientMessage::UnequipItem{slot_key(static_cast<EquipSlot>(b.slot))});
        return;
    }
}

void tooltip_system(engine::World& world) {
    std::optional<Entity> root;
    if (auto q = world.query<Entity>(engine::With<TooltipRoot>{}); q.count() == 1)
        root = std::get<0>(*q.single());
    if (!root) return;

    std::optional<std::string> shown;
    if (!world.resource<HeldItem>().stack) {
        for (auto [tip, state] : world.query<const TooltipText, const Interaction>()) {
            if (state == Interaction::None) continue;
            shown = tip.text;
            break;
        }
    }
    const auto at = cursor(world);
    const Node* current = world.get<Node>(*root);
    if (!current) return;
    Node next = *current;
    if (at && shown) {
        next.left = Val::px(at->x + 14);
        next.top = Val::px(at->y + 14);
        next.display = Display::Flex;
    } else {
        next.display = Display::None;
    }
    // Written only on a change, so the layout is not redone every frame.
    if (!(next == *current)) *world.get_mut<Node>(*root) = next;
    if (!at || !shown) return;
    auto q = world.query<Text>(engine::With<TooltipBox>{});
    if (q.count() != 1) return;
    auto [box] = *q.single();
    if (std::as_const(box)->text != *shown) box->text = *shown;
}

void held_item_follow(engine::World& world) {
    const auto at = cursor(world);
    if (!at) return;
    const Val left = Val::px(at->x + 6);
    const Val top = Val::px(at->y + 6);
    for (auto [node] : world.query<Node>(engine::With<HeldItemVisual>{})) {
        if (std::as_const(node)->left == left && std::as_const(node)->top == top) continue;
        node->left = left;
        node->top = top;
    }
}

} // namespace client::ui::hud::slots
