/*
 * Turns button presses into a wanted view and brings the window, cameras and models into line with
 * it. The button system writes only the open flag, the selected kind and the rotation; the window
 * system compares these with what exists and makes up the difference, so neither calls the other.
 * The pictures are images that the stage's cameras draw into, and the body's image nodes merely
 * hold their handles, so turning a model needs no rebuild of the body. `AdminStage::built` links
 * stage and window: no view is filled in before it is set.
 */
#include "ui/hud/admin.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/windows.hpp"
#include "util/fixed.hpp"
#include "world/entities.hpp"
#include "world/mod.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace client::ui::hud::admin {

using namespace engine::ui;
using world::assets::WorldAssets;

namespace {

constexpr engine::Color text_colour = engine::Color::srgb(0.95f, 0.95f, 0.95f);
constexpr engine::Color button_colour = engine::Color::srgb(0.25f, 0.28f, 0.30f);
constexpr engine::Color border_colour = engine::Color::srgb(0.35f, 0.38f, 0.42f);
constexpr engine::Color stage_clear = engine::Color::srgb(0.15f, 0.15f, 0.18f);
constexpr TextShadow name_shadow{{1.5f, 1.5f}, engine::Color::srgb(0.15f, 0.15f, 0.18f, 0.9f)};
// Eight units behind the row of display models at z = 400. The thumbnail cameras stand at z =
// 402.6 looking towards lower z, so this spot is about 10.6 away, past `preview_reach`; the detail
// camera stands at z = 394.6 with the row behind it. Moving the spot can bring one model into
// another's picture.
constexpr glm::vec3 detail_spot{425.0f, 0.0f, 392.0f};
// Where a preview camera stands and looks, from the foot of its model: far enough back that the
// widest mob (the Orc with its shoulder plates and club) stands whole in the picture.
constexpr glm::vec3 preview_eye{0.0f, 1.1f, 2.6f};
// Both offsets are added to the model's position, so the camera looks slightly down from 2.6 units
// in front.
constexpr glm::vec3 preview_aim{0.0f, 0.85f, 0.0f};
// How far a preview camera sees: its model and nothing beyond, so the island far off on the
// horizon does not show in the pictures.
constexpr float preview_reach = 8.0f;
// This is 45 degrees, so eight presses of one arrow make a full circle.
constexpr float quarter_turn = 0.7853982f; // pi / 4

std::size_t index_of(MobKind kind) {
    return static_cast<std::size_t>(kind);
}

// The display position of the i-th kind of the table.
glm::vec3 display_spot(std::size_t i) {
    // The four kinds stand at x = 400, 406, 412 and 418.
    return {400.0f + 6.0f * float(i), 0.0f, 400.0f};
}

// An inactive preview camera at `from` looking at `at`, drawing into `image`.
engine::Entity spawn_stage_camera(engine::Commands& cmd, glm::vec3 from, glm::vec3 at,
                                  engine::Handle<engine::Image> image) {
    engine::Camera camera;
    // Starts switched off; `admin_window_system` turns it on by its marker component, which the
    // caller must add.
    camera.is_active = false;
    camera.order = 0;
    camera.target = engine::RenderTarget::to_image(image);
    camera.clear_color = stage_clear;
    camera.projection.perspective.far = preview_reach;
    engine::Transform t = engine::Transform::from_xyz(from.x, from.y, from.z);
    t.look_at(at, {0.0f, 1.0f, 0.0f});
    return cmd.spawn(camera, engine::Camera3d{}, t, world::GameEntity{});
}

// A text node of the given size and colour.
engine::Entity spawn_text(engine::Commands& cmd, engine::Entity parent, std::string text,
                          float size, engine::Color colour) {
    return cmd.spawn_child(parent, Node{}, Text{std::move(text)}, TextFont{size},
                           TextColor{colour});
}

void build_catalogue(engine::Commands& cmd, engine::Entity body, const AdminStage& stage) {
    Node grid;
    grid.flex_wrap = FlexWrap::Wrap;
    grid.row_gap = Val::px(8);
    grid.column_gap = Val::px(8);
    // Stays without a parent until its cards are complete, then joins the body at the end.
    const engine::Entity container = cmd.spawn(grid);
    for (const MobInfo& mob : mob_table) {
        Node card;
        card.width = Val::px(140);
        card.height = Val::px(170);
        card.padding = UiRect::all(Val::px(6));
        card.border = UiRect::all(Val::px(1));
        card.flex_direction = FlexDirection::Column;
        card.row_gap = Val::px(6);
        card.align_items = AlignItems::Center;
        // The card itself carries the interaction state and the kind, so a press is read from this
        // one entity and not from its name or picture.
        const engine::Entity e =
            cmd.spawn_child(container, MobCard{mob.kind}, BlocksClicks{}, Interaction::None, card,
                            BorderRadius::all(6.0f), BackgroundColor{button_colour},
                            BorderColor::all(border_colour));
        cmd.spawn_child(e, Node{}, Text{std::string(mob.name)}, TextFont{15.0f},
                        TextColor{text_colour}, name_shadow);
        Node picture;
        picture.width = Val::px(120);
        picture.height = Val::px(120);
        engine::Handle<engine::Image> thumb{};
        // Looked up with `find` because the stage is const here; a kind without a picture keeps
        // the default handle and still gets its card.
        if (auto it = stage.thumbs.find(mob.kind); it != stage.thumbs.end()) thumb = it->second;
        cmd.spawn_child(e, picture, ImageNode{thumb});
    }
    cmd.set_parent(container, body);
}

// Builds texts that stay fixed for as long as the view is shown. Only the picture changes, through
// the image the detail camera draws into.
void build_detail(engine::Commands& cmd, engine::Entity body, MobKind kind,
                  const AdminStage& stage) {
    const MobInfo& mob = mob_info(kind);
    Node back;
    back.padding = UiRect::px(10, 10, 4, 4);
    const engine::Entity back_button =
        cmd.spawn_child(body, AdminBackButton{}, BlocksClicks{}, Interaction::None, back,
                        BorderRadius::all(4.0f), BackgroundColor{button_colour});
    spawn_text(cmd, back_button, "< Back", 13.0f, text_colour);

    cmd.spawn_child(body, Node{}, Text{std::string(mob.name)}, TextFont{17.0f},
                    TextColor{text_colour}, name_shadow);
    stat_line(cmd, body, "Health", std::to_string(mob.health));
    stat_line(cmd, body, "Experience", std::to_string(mob.experience));
    stat_line(cmd, body, "Damage", shared::proto::damage_text(kind));
    spawn_text(cmd, body, "Loot", 13.0f, text_colour.with_alpha(0.65f));
    // An entry for "bone", 1 to 3 pieces at chance 0.5, reads "  bone x1-3" on the left and "50%"
    // on the right.
    for (const shared::proto::LootEntry& entry : shared::proto::loot(kind))
        stat_line(cmd, body,
                  "  " + entry.item + " x" + std::to_string(entry.min) + "-" +
                      std::to_string(entry.max),
                  chance_text(entry.chance));
    stat_line(cmd, body, "  Avg gold per kill", average_gold_text(kind));

    Node row;
    row.align_items = AlignItems::Center;
    row.justify_content = JustifyContent::Center;
    row.align_self = AlignSelf::Center;
    row.column_gap = Val::px(8);
    const engine::Entity pictures = cmd.spawn_child(body, row);
    // The two arrows carry opposite steps, so a press of one undoes a press of the other.
    arrow_button(cmd, pictures, quarter_turn, "<");
    Node picture;
    picture.width = Val::px(200);
    picture.height = Val::px(200);
    cmd.spawn_child(pictures, picture,
                    ImageNode{stage.detail_image.value_or(engine::Handle<engine::Image>{})});
    arrow_button(cmd, pictures, -quarter_turn, ">");
}

} // namespace

const MobInfo& mob_info(MobKind kind) {
    for (const MobInfo& mob : mob_table)
        if (mob.kind == kind) return mob;
    // A kind missing from the table gets the first row, so the returned reference is valid for any
    // value; the table is static, so it also never dangles.
    return mob_table[0];
}

// A chance is a fraction of one: 0.25 becomes "25%".
std::string chance_text(float chance) {
    return util::fixed(chance * 100.0f, 0) + "%";
}

std::string average_gold_text(MobKind kind) {
    float sum = 0.0f;
    // Each entry adds the middle of its range times its chance: 2 to 6 at 0.5 adds (2 + 6) * 0.5 *
    // 0.5 = 2. With no entries the sum stays zero.
    for (const shared::proto::LootEntry& entry : shared::proto::loot(kind))
        sum += static_cast<float>(entry.min + entry.max) * entry.chance * 0.5f;
    return util::fixed(sum, 2);
}

engine::Handle<engine::Image> render_target(engine::Assets<engine::Image>& images,
                                            std::uint32_t size) {
    return images.add(engine::Image::render_target_square(size));
}

// Serves both the catalogue row and the detail spot. A caller that must remove the model later has
// to keep the returned entity, as the detail view does.
engine::Entity spawn_display(engine::Commands& commands, const WorldAssets& assets, MobKind kind,
                             glm::vec3 position) {
    // The numeric value of the kind indexes this list and `mob_clips`, so the order here must
    // follow the enum's values, whatever the order of `mob_table`. A new kind needs an entry in
    // all three.
    const engine::Handle<engine::Scene> scenes[] = {assets.skeleton_scene, assets.goblin_scene,
                                                    assets.orc_scene, assets.ghoul_scene};
    const auto& clips = assets.mob_clips[index_of(kind)];
    const engine::Entity model = commands.spawn(
        engine::SceneRoot{scenes[index_of(kind)]},
        engine::Transform::from_xyz(position.x, position.y, position.z), world::GameEntity{});
    // A mob's sit slot repeats its idle clip.
    commands.insert(model, world::anim::AnimClips{{clips[0], clips[1], clips[2], clips[2]}});
    commands.insert(model, world::anim::AnimCtl{});
    commands.insert(model, world::entities::Moving{0.0f, false});
    return model;
}

engine::Entity stat_line(engine::Commands& commands, engine::Entity parent, std::string label,
                         std::string value) {
    Node row;
    row.width = Val::percent(100);
    // With the row at full width, this pushes the two texts to opposite edges, so the values line
    // up on the right.
    row.justify_content = JustifyContent::SpaceBetween;
    const engine::Entity line = commands.spawn_child(parent, row);
    spawn_text(commands, line, std::move(label), 13.0f, text_colour.with_alpha(0.65f));
    spawn_text(commands, line, std::move(value), 13.0f, text_colour);
    return line;
}

engine::Entity arrow_button(engine::Commands& commands, engine::Entity parent, float step,
                            std::string glyph) {
    Node node;
    node.width = Val::px(30);
    node.height = Val::px(30);
    node.align_items = AlignItems::Center;
    node.justify_content = JustifyContent::Center;
    // The step travels in the button's component, so the button system treats both arrows alike.
    // The corner radius of 15 is half the side of 30, which makes the square a circle.
    const engine::Entity button =
        commands.spawn_child(parent, AdminRotateButton{step}, BlocksClicks{}, Interaction::None,
                             node, BorderRadius::all(15.0f), BackgroundColor{button_colour});
    spawn_text(commands, button, std::move(glyph), 16.0f, text_colour);
    return button;
}

void ensure_admin_stage(engine::World& world) {
    const WorldAssets* assets = world.try_resource<WorldAssets>();
    // Runs every frame, so it simply waits while the assets are absent and does nothing once the
    // stage stands.
    if (!assets || world.resource<AdminStage>().built) return;
    engine::Commands& cmd = world.commands();
    auto& images = world.resource_mut<engine::Assets<engine::Image>>();
    AdminStage& stage = world.resource_mut<AdminStage>();

    // One light serves the whole stage: the farthest model, on the detail spot, is about 17.5
    // units away, well within the range of 60.
    engine::PointLight light;
    light.intensity = 400000.0f;
    light.range = 60.0f;
    light.radius = 0.0f;
    light.shadows_enabled = false;
    cmd.spawn(light, engine::Transform::from_xyz(410.0f, 8.0f, 396.0f), world::GameEntity{});

    for (std::size_t i = 0; i < mob_table.size(); ++i) {
        const glm::vec3 spot = display_spot(i);
        spawn_display(cmd, *assets, mob_table[i].kind, spot);
        const auto image = render_target(images, 128);
        const engine::Entity camera =
            spawn_stage_camera(cmd, spot + preview_eye, spot + preview_aim, image);
        // The marker is what lets the window system switch the thumbnail cameras as a group, apart
        // from the detail camera.
        cmd.insert(camera, AdminThumbCamera{});
        stage.thumbs[mob_table[i].kind] = image;
    }
    const auto detail = render_target(images, 240);
    const engine::Entity camera =
        spawn_stage_camera(cmd, detail_spot + preview_eye, detail_spot + preview_aim, detail);
    cmd.insert(camera, AdminDetailCamera{});
    stage.detail_image = detail;
    // Set last, once every picture has its handle, because the window body copies the handles when
    // it is built and is not refreshed afterwards.
    stage.built = true;
}

void admin_window_system(engine::World& world) {
    engine::Commands& cmd = world.commands();
    const bool open = world.resource<HudFlags>().admin_open;
    AdminState& state = world.resource_mut<AdminState>();
    AdminStage& stage = world.resource_mut<AdminStage>();

    // 1-2. Open or close.
    std::optional<std::pair<engine::Entity, engine::Entity>> window; // (root, body)
    for (auto [e, w] : world.query<engine::Entity, const windows::GameWindow>()) {
        if (w.kind == windows::WindowKind::Admin) {
            window.emplace(e, w.body);
            break;
        }
    }
    // Remembers whether the window was there before this call; one spawned below has no known body
    // yet, so it is filled on a later run.
    const bool existed = window.has_value();
    bool closed_now = false;
    if (!window && open) {
        windows::spawn_window(cmd, windows::WindowKind::Admin, "Admin", 320.0f);
        // An empty `shown` equals no view, which forces the new, empty body to be filled.
        state.shown.reset();
    } else if (window && !open) {
        cmd.despawn_recursive(window->first);
        // The next opening therefore starts at the catalogue, and the steps below switch off the
        // cameras and remove the detail model in this same run.
        state.selected.reset();
        // `window` still holds the entities just despawned; this flag keeps the last step from
        // building into them.
        closed_now = true;
    }

    // 3. Cameras render only while their view is visible.
    const bool thumbs_on = open && !state.selected;
    const bool detail_on = open && state.selected.has_value();
    // The current value is read first, so a camera already in the right state is not written to.
    for (auto [cam] : world.query<engine::Camera>(engine::With<AdminThumbCamera>{}))
        if (cam.get().is_active != thumbs_on) cam->is_active = thumbs_on;
    for (auto [cam] : world.query<engine::Camera>(engine::With<AdminDetailCamera>{}))
        if (cam.get().is_active != detail_on) cam->is_active = detail_on;

    // 4. One model on the detail spot, of the selected kind.
    const WorldAssets* assets = world.try_resource<WorldAssets>();
    // Covers picking a kind, going back and closing alike: the old model goes whenever the
    // selection differs, and a new one comes only if a kind is selected.
    if (state.selected != stage.detail_kind) {
        if (stage.detail_model) cmd.despawn_recursive(*stage.detail_model);
        stage.detail_model.reset();
        stage.detail_kind = state.selected;
        if (assets && state.selected) {
            stage.detail_model = spawn_display(cmd, *assets, *state.selected, detail_spot);
            // Every newly shown model starts unturned, even when the same kind is picked again.
            state.rotation = 0.0f;
        }
    }

    // 5. Turn it.
    if (stage.detail_model) {
        if (engine::Transform* t = world.get_mut<engine::Transform>(*stage.detail_model)) {
            // The rotation is set from the total angle each frame rather than added to the last
            // one, so errors do not build up in the quaternion. It takes half angles, w first: 45
            // degrees about y gives about (0.924, 0, 0.383, 0).
            const float r = state.rotation;
            t->rotation = glm::quat(std::cos(r / 2.0f), 0.0f, std::sin(r / 2.0f), 0.0f);
        }
    }

    // 6. Rebuild the body when the wanted view changed.
    const AdminView wanted{state.selected};
    // `!existed` must be tested first, since `window` may be empty and is dereferenced further on.
    // Returning leaves `shown` untouched, so a body that cannot be filled yet is tried again next
    // frame; once filled, `shown` equals `wanted` and this returns early.
    if (!existed || closed_now || state.shown == wanted || window->second.is_null() || !stage.built)
        return;
    // Works on a copy of the child list, because despawning the children may alter the list being
    // walked.
    std::vector<engine::Entity> old(world.children(window->second).begin(),
                                    world.children(window->second).end());
    for (engine::Entity child : old)
        cmd.despawn_recursive(child);
    if (state.selected)
        build_detail(cmd, window->second, *state.selected, stage);
    else
        build_catalogue(cmd, window->second, stage);
    state.shown = wanted;
}

// Records what was asked for and spawns or removes nothing; `admin_window_system` acts on it when
// it next runs.
void admin_button_system(engine::World& world) {
    using engine::ui::Interaction;
    auto& flags = world.resource_mut<HudFlags>();
    auto& state = world.resource_mut<AdminState>();
    // The change filter makes a press count once, however many frames the button is held down.
    for (auto [i] : world.query<const Interaction>(engine::With<AdminOpenButton>{},
                                                   engine::Changed<Interaction>{})) {
        if (i != Interaction::Pressed) continue;
        if (flags.admin_open) state.selected.reset();
        flags.admin_open = !flags.admin_open;
    }
    for (auto [i, card] :
         world.query<const Interaction, const MobCard>(engine::Changed<Interaction>{}))
        if (i == Interaction::Pressed) state.selected = card.kind;
    for (auto [i] : world.query<const Interaction>(engine::With<AdminBackButton>{},
                                                   engine::Changed<Interaction>{}))
        if (i == Interaction::Pressed) state.selected.reset();
    // Adds to the angle only; the selection stays the same, so the body is not rebuilt and the
    // existing model turns.
    for (auto [i, arrow] :
         world.query<const Interaction, const AdminRotateButton>(engine::Changed<Interaction>{}))
        if (i == Interaction::Pressed) state.rotation += arrow.step;
}

} // namespace client::ui::hud::admin
