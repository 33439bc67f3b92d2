#pragma once
// The mob catalogue: the "Admin" window with live 3D previews of the four mob kinds.
//
// What: `ensure_admin_stage` builds, once per stay in the game, an off-screen preview stage
// outside the island (a light, one display model per kind with a camera rendering it into a
// 128 x 128 image, and a detail camera rendering into a 240 x 240 image); `admin_window_system`
// opens and closes the window with `HudFlags::admin_open`, switches the cameras with the view,
// keeps one turned model on the detail spot and rebuilds the body when the wanted view changes;
// `admin_button_system` handles the "Admin" button, the cards, "< Back" and the arrows.
// Not: statistics from the server; the mob table here is the client's own.
// Use: run the three systems every frame in the game state, in any order.

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "proto/mob_kind.hpp"
#include "world/assets.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace client::ui::hud::admin {

using shared::proto::MobKind;

// A view of the window body: the catalogue (no kind) or the detail of one kind.
struct AdminView {
    std::optional<MobKind> detail;
    bool operator==(const AdminView&) const = default;
};

// The catalogue's view state.
struct AdminState {
    // The detail model's turn about the vertical axis in radians; never wrapped.
    float rotation = 0.0f;
    // The view last built into the body; none since the window last opened.
    std::optional<AdminView> shown;
    // The kind chosen for the detail view; none means the catalogue.
    std::optional<MobKind> selected;
};

// The preview stage.
struct AdminStage {
    std::map<MobKind, engine::Handle<engine::Image>> thumbs;
    std::optional<engine::Entity> detail_model;
    std::optional<engine::Handle<engine::Image>> detail_image;
    std::optional<MobKind> detail_kind;
    bool built = false;
};

// The HUD's "Admin" button: a press toggles the window.
struct AdminOpenButton {};
// The four thumbnail cameras.
struct AdminThumbCamera {};
// The detail camera.
struct AdminDetailCamera {};
// A catalogue card: a press selects its kind.
struct MobCard {
    MobKind kind = MobKind::Skeleton;
};
// "< Back" of the detail view.
struct AdminBackButton {};
// An arrow button: a press adds `step` radians to the rotation.
struct AdminRotateButton {
    float step = 0.0f;
};

// One row of the client's mob table.
struct MobInfo {
    MobKind kind;
    std::string_view name;
    std::int32_t health;
    std::int32_t experience;
};

// The client's mob table, in catalogue order.
inline constexpr std::array<MobInfo, 4> mob_table{{
    {MobKind::Skeleton, "Skeleton", 35, 20},
    {MobKind::Goblin, "Goblin", 100, 50},
    {MobKind::Orc, "Orc", 140, 90},
    {MobKind::Ghoul, "Ghoul", 180, 130},
}};

// The table row of a kind.
const MobInfo& mob_info(MobKind kind);
// "{:.0}%" of a loot chance.
std::string chance_text(float chance);
// Average gold per kill over every loot line, with two decimals.
std::string average_gold_text(MobKind kind);

// A size x size BGRA sRGB render image in the image store.
engine::Handle<engine::Image> render_target(engine::Assets<engine::Image>& images,
                                            std::uint32_t size);
// Spawns one idling display model of `kind` at `position`; returns its entity.
engine::Entity spawn_display(engine::Commands& commands, const world::assets::WorldAssets& assets,
                             MobKind kind, glm::vec3 position);
// Spawns one detail row (label left, value right) under `parent`.
engine::Entity stat_line(engine::Commands& commands, engine::Entity parent, std::string label,
                         std::string value);
// Spawns one round arrow button turning the model by `step` under `parent`.
engine::Entity arrow_button(engine::Commands& commands, engine::Entity parent, float step,
                            std::string glyph);

// Builds the preview stage once the world assets exist.
void ensure_admin_stage(engine::World& world);
// Opens and closes the window, switches the cameras, keeps the detail model, fills the body.
void admin_window_system(engine::World& world);
// The window's buttons.
void admin_button_system(engine::World& world);

} // namespace client::ui::hud::admin
