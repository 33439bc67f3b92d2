/*
 * Drives a headless copy of the game and reads rectangles and screen points out of its layout. The
 * methods that change what is shown write directly into the app's resources or components, then
 * step some frames so that its systems can react before anything is measured. Lookups by component
 * go through first, which takes a predicate and skips nodes without height. State set by one call
 * stays for the next unless the method puts it back, so a lookup depends on the screen and panels
 * the earlier calls left open.
 */
#include "twin.hpp"

#include "engine/app/state.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "failure.hpp"
#include "main/startup.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/setup.hpp"
#include "ui/hud/slots.hpp"
#include "ui/widgets/components.hpp"
#include "world/camera.hpp"

#include <limits>

namespace e2e {

using client::state::AppState;
namespace hud = client::ui::hud;

Twin::Twin(const std::filesystem::path& dir) {
    client::state::Options options;
    options.frame_limit = std::numeric_limits<std::uint32_t>::max();
    client::build_app(app_,
                      {.options_file = dir / "twin-options.json",
                       .asset_root = BRIMLOW_ASSET_DIR,
                       .headless = true},
                      options);
    // The headless runner is built on app_, which is declared before it in the class and so is
    // destroyed after it.
    headless_ = std::make_unique<engine::HeadlessApp>(app_, screen_w, screen_h);
    headless_->step(3);
}

void Twin::show(AppState state, const std::string& notice,
                std::optional<std::vector<shared::proto::CharacterSummary>> characters) {
    auto& w = app_.world();
    w.resource_mut<engine::NextState<AppState>>().set(state);
    // The transition runs before the session is filled in, so whatever these frames write to the
    // notice or the list is replaced by the values below.
    headless_->step(2);
    auto& session = w.resource_mut<client::state::Session>();
    session.notice = notice;
    // An empty list still counts as given and replaces the old one; without a value both the list
    // and its version stay as they are.
    if (characters) {
        session.characters = *characters;
        session.list_version += 1;
    }
    headless_->step(4);
    if (w.resource<engine::State<AppState>>().current != state) fail("twin did not move");
}

Rect Twin::rect_of(engine::Entity e) {
    const auto* c = app_.world().get<engine::ui::ComputedNode>(e);
    if (!c) fail("twin: a node without layout");
    return {c->rect.x, c->rect.y, c->rect.w, c->rect.h};
}

Rect Twin::first(const std::string& what, const std::function<bool(engine::Entity)>& pred) {
    for (auto [e, c] : app_.world().query<engine::Entity, const engine::ui::ComputedNode>()) {
        // Several entities may satisfy the predicate; one with zero height is passed over in
        // favour of a later one that takes up space.
        if (pred(e) && c.rect.h > 0) return {c.rect.x, c.rect.y, c.rect.w, c.rect.h};
    }
    fail("twin shows no " + what);
}

Rect Twin::clickable(const std::string& text) {
    auto& w = app_.world();
    for (auto [e, t] : w.query<engine::Entity, const engine::ui::Text>()) {
        if (t.text != text) continue;
        std::optional<engine::Entity> node = e;
        // The climb starts at the text's own entity and ends at the nearest one with an
        // Interaction, or at the root without one. In that case, or when the node has no width,
        // the search goes on with the next entity showing exactly the same text.
        while (node && !w.has<engine::ui::Interaction>(*node))
            node = w.parent(*node);
        if (!node) continue;
        const Rect r = rect_of(*node);
        if (r.w > 0) return r;
    }
    fail("twin shows no clickable \"" + text + "\"");
}

Rect Twin::field_label(const std::string& placeholder, const std::string& value) {
    auto& w = app_.world();
    std::optional<engine::Entity> field;
    for (auto [e, f] : w.query<engine::Entity, client::ui::widgets::TextField>()) {
        if (f->placeholder != placeholder) continue;
        // Each field with this placeholder receives the value, and the last one found gets the
        // focus. Both stay set after the call.
        f->value = value;
        field = e;
    }
    if (!field) fail("twin shows no field \"" + placeholder + "\"");
    w.resource_mut<client::ui::widgets::TextFocus>().entity = field;
    headless_->step(2);
    for (engine::Entity child : w.children(*field))
        if (w.has<client::ui::widgets::TextFieldLabel>(child)) return rect_of(child);
    fail("twin: field \"" + placeholder + "\" has no label");
}

void Twin::show_game(const GameView& view) {
    auto& w = app_.world();
    auto& session = w.resource_mut<client::state::Session>();
    session.account = view.account;
    session.character = view.character;
    auto& data = w.resource_mut<client::state::PlayerData>();
    data = view.data;
    // Set after the assignment, which would otherwise overwrite the flag with the view's own.
    data.dirty = true;
    auto& world = w.resource_mut<client::state::WorldState>();
    world.snapshot = view.snapshot;
    world.loaded = true;
    w.resource_mut<engine::NextState<AppState>>().set(AppState::Game);
    headless_->step(3);
    // Flags, target and chat entries are written after the frames that enter the game, so these
    // values replace anything set during the transition.
    w.resource_mut<hud::HudFlags>() = view.flags;
    w.resource_mut<client::state::CurrentTarget>() = view.target;
    w.resource_mut<hud::ChatLog>().entries = view.snapshot.chat_log;
    // Entities arrive and settle, the camera follows, windows fill.
    headless_->step(30);
    if (w.resource<engine::State<AppState>>().current != AppState::Game)
        fail("twin did not enter the game");
}

Rect Twin::cell(std::uint64_t index) {
    return first("inventory cell " + std::to_string(index), [&](engine::Entity e) {
        const auto* s = app_.world().get<hud::slots::InvSlot>(e);
        return s && s->index == index;
    });
}

Rect Twin::equip_slot(std::uint8_t slot) {
    return first("equipment slot " + std::to_string(slot), [&](engine::Entity e) {
        const auto* s = app_.world().get<hud::slots::EquipSlotButton>(e);
        return s && s->slot == slot;
    });
}

Rect Twin::vendor_row(const std::string& item) {
    return first("vendor row " + item, [&](engine::Entity e) {
        const auto* s = app_.world().get<hud::slots::VendorItemButton>(e);
        return s && s->item_name == item;
    });
}

Rect Twin::window(hud::windows::WindowKind kind) {
    return first("window", [&](engine::Entity e) {
        const auto* s = app_.world().get<hud::windows::GameWindow>(e);
        return s && s->kind == kind;
    });
}

Rect Twin::circle_button(std::uint8_t which) {
    return first("circle button", [&](engine::Entity e) {
        const auto* s = app_.world().get<hud::setup::CircleButton>(e);
        return s && s->value == which;
    });
}

Rect Twin::admin_window() {
    // The catalogue stays open on return, ready for mob_card and admin_back, until close_admin
    // clears the flag.
    app_.world().resource_mut<hud::HudFlags>().admin_open = true;
    headless_->step(10);
    return window(hud::windows::WindowKind::Admin);
}

Rect Twin::mob_card(shared::proto::MobKind kind) {
    return first("mob card", [&](engine::Entity e) {
        const auto* c = app_.world().get<hud::admin::MobCard>(e);
        return c && c->kind == kind;
    });
}

Rect Twin::admin_back() {
    auto& w = app_.world();
    // The back button belongs to the detail view, so some kind has to be selected for it to
    // appear. Its rectangle is taken by value before the selection is cleared, and stays usable
    // once the view is gone.
    w.resource_mut<hud::admin::AdminState>().selected = shared::proto::MobKind::Skeleton;
    headless_->step(4);
    const Rect back = node<hud::admin::AdminBackButton>();
    w.resource_mut<hud::admin::AdminState>().selected.reset();
    headless_->step(4);
    return back;
}

void Twin::close_admin() {
    app_.world().resource_mut<hud::HudFlags>().admin_open = false;
    headless_->step(4);
}

Rect Twin::pause_button(const std::string& label) {
    auto& w = app_.world();
    w.resource_mut<hud::HudFlags>().paused = true;
    headless_->step(4);
    const Rect button = clickable(label);
    // The menu is left unpaused whatever the flag was before the call.
    w.resource_mut<hud::HudFlags>().paused = false;
    headless_->step(4);
    return button;
}

Rect Twin::chat_input(const std::string& value) {
    auto& w = app_.world();
    // The text is put in before the bar opens, so the frames below lay it out with `value` already
    // there. The bar stays open afterwards.
    for (auto [field] : w.query<client::ui::widgets::TextField>(engine::With<hud::chat::ChatBar>{}))
        field->value = value;
    w.resource_mut<hud::HudFlags>().chat_open = true;
    headless_->step(2);
    return node<hud::chat::ChatInputText>();
}

float Twin::text_width(const std::string& text, float size) {
    auto& w = app_.world();
    engine::ui::Node n;
    // Absolute positioning keeps this temporary node from pushing others about. It lives just long
    // enough to be laid out and measured.
    n.position_type = engine::ui::PositionType::Absolute;
    const engine::Entity e = w.spawn(n, engine::ui::Text{text}, engine::ui::TextFont{size});
    headless_->step(2);
    const float width = rect_of(e).w;
    w.despawn(e);
    return width;
}

std::optional<Point> Twin::project(shared::proto::Vec2 p) {
    auto& w = app_.world();
    for (auto [c, g] : w.query<const engine::Camera, const engine::GlobalTransform>(
             engine::With<client::world::camera::GameCamera>{})) {
        // The second ground coordinate becomes world z: (3, 5) is looked up as (3, 0.9, 5). No
        // value means the camera gives no viewport point for it; fractions of a pixel are cut off,
        // so 100.7 becomes 100.
        const auto at = engine::world_to_viewport(c, g, {float(screen_w), float(screen_h)},
                                                  glm::vec3(p.x, 0.9f, p.y));
        if (!at) return std::nullopt;
        return Point{static_cast<int>(at->x), static_cast<int>(at->y)};
    }
    fail("twin has no game camera");
}

} // namespace e2e
