/*
 * Keeps the inventory, player and vendor windows in step with `HudFlags` and lets the player move
 * and close windows. The flags decide what is open: `window_close_system` only clears a flag, and
 * a later `ensure_windows` run despawns the frame. A frame is spawned with an empty body, which a
 * later run fills through the slot builders; dirty `PlayerData` makes it refill the bodies already
 * shown. Dragging rewrites the frame's `left` and `top`, with the grab kept in `Dragging` between
 * runs. The admin window shares the frame, the dragging and the "x" button, but it is not opened,
 * filled or despawned here.
 */
#include "ui/hud/windows.hpp"

#include "bounds/excess_log.hpp"

#include "engine/assets/asset_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "state/player_data.hpp"
#include "state/world_state.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/slots.hpp"
#include "world/mod.hpp"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace client::ui::hud::windows {

using namespace slots;

using namespace engine::ui;
using engine::Color;
using engine::Entity;

namespace {

constexpr Color text = Color::srgb(0.95f, 0.95f, 0.95f);

// One row of the table `ensure_windows` walks; `width` is in logical px and goes straight to
// `spawn_window`.
struct KindInfo {
    WindowKind kind;
    const char* title;
    float width;
};
// Admin is left out on purpose of the loop below: a kind missing from this table is neither
// spawned nor despawned by `ensure_windows`.
constexpr KindInfo managed[] = {{WindowKind::Inventory, "Inventory", 260},
                                {WindowKind::Player, "Player", 300},
                                {WindowKind::Vendor, "Quendal", 280}};

// Closes the vendor when the own character is farther than the range from its NPC.
void check_vendor_range(engine::World& world, HudFlags& flags) {
    if (!flags.vendor) return;
    const auto own = local_pos(world);
    // Without an own position, or with the NPC absent from the snapshot, there is no distance to
    // test and the vendor stays open.
    if (!own) return;
    const auto& npcs = world.resource<state::WorldState>().snapshot.npcs;
    const auto it = npcs.find(*flags.vendor);
    if (it == npcs.end()) return;
    const auto [x, z] = own->second;
    const auto& p = it->second.position;
    // Distance on the ground plane, height ignored. An NPC 6 away in x and 8 in z is exactly 10
    // off and keeps its window; anything farther closes it.
    if (std::hypot(x - p.x, z - p.y) > 10.0f) flags.vendor.reset();
}

// The cursor in logical px when it lies inside the one primary window.
std::optional<glm::vec2> cursor_inside(engine::World& world) {
    const auto e = engine::primary_window(world);
    if (!e) return std::nullopt;
    const auto* w = world.get<engine::Window>(*e);
    if (!w || !w->physical_cursor_position) return std::nullopt;
    const glm::vec2 p = *w->physical_cursor_position;
    // The bounds are half open: in a window 800 physical px wide, x = 799 is inside and x = 800 is
    // outside.
    if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(w->resolution.physical_width) ||
        p.y >= static_cast<float>(w->resolution.physical_height))
        return std::nullopt;
    // Node offsets are logical px, so the physical position is scaled down: 300 at a scale factor
    // of 1.5 becomes 200.
    return p / w->scale_factor();
}

} // namespace

WindowPlacement window_placement(WindowKind kind) {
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
    // Reached only with a value outside the enum; such a window would open at 0, 0.
    return {};
}

void spawn_window(engine::Commands& cmd, WindowKind kind, std::string_view title, float width) {
    const WindowPlacement at = window_placement(kind);
    Node frame;
    frame.position_type = PositionType::Absolute;
    frame.left = Val::px(at.left);
    frame.top = Val::px(at.top);
    frame.width = Val::px(width);
    frame.border = UiRect::all(Val::px(2));
    frame.flex_direction = FlexDirection::Column;
    // The frame blocks picking: windows overlap, and only the top one under the pointer (with
    // its own content, drawn above the frame) may take a click or a hover.
    const Entity root = cmd.spawn(GameWindow{Entity::null(), kind}, world::GameEntity{},
                                  BlocksClicks{}, Interaction::None, FocusPolicy::Block, frame,
                                  BackgroundColor{Color::srgb(0.12f, 0.12f, 0.16f, 0.92f)},
                                  BorderColor::all(Color::srgb(0.35f, 0.38f, 0.42f)));

    Node bar;
    bar.width = Val::percent(100);
    bar.height = Val::px(28);
    bar.padding = UiRect::px(8, 8, 0, 0);
    bar.align_items = AlignItems::Center;
    bar.justify_content = JustifyContent::SpaceBetween;
    // The handle names the root rather than the bar, because `window_drag_system` moves the node
    // of the entity stored here.
    const Entity title_bar = cmd.spawn_child(root, DragHandle{root}, Interaction::None, bar,
                                             BackgroundColor{Color::srgb(0.25f, 0.28f, 0.30f)});
    cmd.spawn_child(title_bar, Node{}, Text{std::string(title)}, TextFont{14}, TextColor{text});
    Node close;
    close.width = Val::px(18);
    close.height = Val::px(18);
    const Entity x = cmd.spawn_child(title_bar, WindowCloseButton{kind}, Interaction::None, close);
    cmd.spawn_child(x, Node{}, Text{"x"}, TextFont{14}, TextColor{text.with_alpha(0.6f)});

    Node body;
    body.padding = UiRect::all(Val::px(10));
    body.flex_direction = FlexDirection::Column;
    body.row_gap = Val::px(6);
    const Entity b = cmd.spawn_child(root, body);
    // The body needs the root as its parent, so the root was spawned first with a null body. This
    // insert replaces that `GameWindow` with one naming the real body; `ensure_windows` skips
    // windows whose body is null.
    cmd.insert(root, GameWindow{b, kind});
}

void ensure_windows(engine::World& world) {
    if (!world.has_resource<state::PlayerData>() || !world.has_resource<state::WorldState>())
        return;
    // Work on a copy, so that the range check can clear `vendor` and the resource is written only
    // when something differs.
    HudFlags flags = world.resource<HudFlags>();
    const bool wanted_inventory = flags.inventory_open;
    const bool wanted_player = flags.player_open;
    check_vendor_range(world, flags);
    if (!(flags == world.resource<HudFlags>())) world.resource_mut<HudFlags>() = flags;

    std::map<WindowKind, std::pair<Entity, Entity>> open;
    // Keyed by kind, so the code below handles one window of each kind; a second one of the same
    // kind would replace the first in this map.
    for (auto [e, w] : world.query<Entity, const GameWindow>())
        open[w.kind] = {e, w.body};

    engine::Commands& cmd = world.commands();
    for (const KindInfo& k : managed) {
        const bool wanted = k.kind == WindowKind::Inventory ? wanted_inventory
                            : k.kind == WindowKind::Player  ? wanted_player
                                                            : flags.vendor.has_value();
        const auto it = open.find(k.kind);
        if (it != open.end() && !wanted) {
            cmd.despawn_recursive(it->second.first);
            // Drop the entry too, or the refill loop below would build content into a body that is
            // about to be despawned.
            open.erase(it);
        } else if (it == open.end() && wanted) {
            // The new window is not added to `open`, so its body stays empty in this run. A later
            // run finds it by query and fills it because it has no children.
            spawn_window(cmd, k.kind, k.title, k.width);
        }
    }

    // Fetched without marking a change, since this runs every frame and usually only reads
    // `dirty`; the mark is set by hand after a rebuild.
    auto& data = *world.try_resource_mut_unmarked<state::PlayerData>();
    auto* assets = world.try_resource_mut<engine::AssetServer>();
    bool rebuilt = false;
    for (const auto& [kind, entities] : open) {
        const Entity body = entities.second;
        if (kind == WindowKind::Admin || body.is_null()) continue;
        // A filled body is left alone until new data arrives. An empty one is tried on each run,
        // so a vendor whose NPC is not in the snapshot yet gets its rows once it appears.
        if (!world.children(body).empty() && !data.dirty) continue;
        cmd.despawn_descendants(body);
        switch (kind) {
        case WindowKind::Inventory:
            build_inventory_content(cmd, body, data.inventory, assets);
            break;
        case WindowKind::Player:
            build_player_content(cmd, body, data, assets);
            break;
        case WindowKind::Vendor:
            if (flags.vendor &&
                build_vendor_content(cmd, body, world.resource<state::WorldState>().snapshot,
                                     *flags.vendor, assets))
                bounds::log_excess(world, bounds::Excess::ListRows,
                                   "a vendor's offer list was cut to the rows its window shows");
            break;
        case WindowKind::Admin:
            break;
        }
        rebuilt = true;
    }
    // With no body rebuilt, `dirty` stays set. That costs nothing for a window opened later, as
    // its empty body is filled either way.
    if (rebuilt) {
        data.dirty = false;
        world.mark_resource_changed<state::PlayerData>();
    }
}

void window_drag_system(engine::World& world) {
    const auto cursor = cursor_inside(world);
    // Outside the window nothing changes, not even the drag: a button released out there ends the
    // drag on the first run after the cursor returns.
    if (!cursor) return;
    auto& dragging = world.resource<Dragging>();
    if (dragging.value) {
        const auto* mouse = world.try_resource<engine::ButtonInput<engine::MouseButton>>();
        if (mouse && mouse->pressed(engine::MouseButton::Left)) {
            const auto [window, offset] = *dragging.value;
            // The window may have been closed in mid-drag; the grab then moves nothing and lasts
            // until the button is released.
            if (world.get<GameWindow>(window)) {
                if (auto* node = world.get_mut<Node>(window)) {
                    node->left = Val::px(cursor->x - offset.x);
                    node->top = Val::px(cursor->y - offset.y);
                }
            }
        } else {
            world.resource_mut<Dragging>().value.reset();
        }
        return;
    }
    std::optional<std::pair<Entity, glm::vec2>> grab;
    for (auto [handle, state] : world.query<const DragHandle, const Interaction>()) {
        // Tests the current state, not a change, so a press still held counts. If several bars are
        // pressed, the last in query order wins.
        if (state != Interaction::Pressed) continue;
        const auto* node = world.get<Node>(handle.window);
        if (!node || !world.get<GameWindow>(handle.window)) continue;
        // Only pixel offsets can be subtracted from the cursor; a value of another kind counts as
        // 0.
        const auto px = [](Val v) { return v.kind == ValKind::Px ? v.value : 0.0f; };
        // The offset keeps the grabbed point under the cursor. A window at 60, 60 grabbed at 100,
        // 70 stores 40, 10; moving the cursor to 150, 90 then puts it at 110, 80.
        grab = {handle.window, *cursor - glm::vec2(px(node->left), px(node->top))};
    }
    if (grab) world.resource_mut<Dragging>().value = grab;
}

// The change filter makes a held "x" count once. Flags are edited in a copy and written back only
// if one differs, so a run without a press leaves the resource untouched.
void window_close_system(engine::World& world) {
    HudFlags flags = world.resource<HudFlags>();
    for (auto [state, button] :
         world.query<const Interaction, const WindowCloseButton>(engine::Changed<Interaction>{})) {
        if (state != Interaction::Pressed) continue;
        switch (button.kind) {
        case WindowKind::Inventory:
            flags.inventory_open = false;
            break;
        case WindowKind::Player:
            flags.player_open = false;
            break;
        case WindowKind::Vendor:
            flags.vendor.reset();
            break;
        case WindowKind::Admin:
            flags.admin_open = false;
            break;
        }
    }
    if (!(flags == world.resource<HudFlags>())) world.resource_mut<HudFlags>() = std::move(flags);
}

} // namespace client::ui::hud::windows
