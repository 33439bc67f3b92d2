/*
 * Turns effect events into short-lived entities and animates them until their time runs out. An
 * attack becomes a flat arc in the world plus a damage number, while heals and experience give
 * only a number. Numbers are UI nodes placed by projecting a world point through the game camera,
 * again on each update. The arcs share one mesh made at startup, but each has its own material
 * because each fades on its own, so whatever removes an arc must remove its material too.
 * `spawn_fx` does nothing until `init_effects` has provided the mesh.
 */
#include "effects/mod.hpp"

#include "effects/effect_cap.hpp"
#include "effects/fx_event.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/components.hpp"
#include "map/island.hpp"
#include "state/app_state.hpp"
#include "world/camera.hpp"
#include "world/mod.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace client::effects {

namespace {

// The alpha here is the starting value; `update_fx` scales it down over the arc's life.
const engine::Color swing_colour = engine::Color::srgb(1.0f, 0.95f, 0.6f, swing_alpha);

// The one game camera and the window it draws to.
struct GameView {
    // These point at the world's own components, so a view is fetched anew in each system run and
    // not kept.
    const engine::Camera* camera = nullptr;
    const engine::GlobalTransform* global = nullptr;
    std::optional<glm::vec2> viewport; // logical px; none without a primary window
};

// The view when exactly one camera carries `GameCamera`.
std::optional<GameView> game_view(engine::World& world) {
    GameView view;
    int cams = 0;
    for (auto [c, g] : world.query<const engine::Camera, const engine::GlobalTransform>(
             engine::With<world::camera::GameCamera>{})) {
        view.camera = &c;
        view.global = &g;
        ++cams;
    }
    // With several game cameras the pointers would hold whichever came last, so that case counts
    // as no view, just like having none.
    if (cams != 1) return std::nullopt;
    for (auto [w] : world.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}))
        view.viewport = glm::vec2(w.width(), w.height());
    return view;
}

// Puts a number's node on the screen point of `point`, or out of sight when there is none.
void place_number(engine::ui::Node& node, const std::optional<GameView>& view, glm::vec3 point) {
    std::optional<glm::vec2> at;
    if (view && view->viewport)
        at = engine::world_to_viewport(*view->camera, *view->global, *view->viewport, point);
    if (at) {
        node.left = engine::ui::Val::px(at->x);
        node.top = engine::ui::Val::px(at->y);
    } else {
        // Moving it sideways is enough to hide it. The next successful projection writes both
        // coordinates again.
        node.left = engine::ui::Val::px(-10000.0f);
    }
}

// Spawns one floating number starting at `pos`, already in place for its first frame.
void spawn_number(engine::Commands& cmd, const std::optional<GameView>& view, std::string text,
                  engine::Color colour, float size, glm::vec3 pos) {
    engine::ui::Node node;
    node.position_type = engine::ui::PositionType::Absolute;
    place_number(node, view, pos);
    // The `1.0f` is the number's lifetime in seconds, which `update_fx` counts down.
    cmd.spawn(world::GameEntity{}, FloatingNumber{pos, 1.0f}, node,
              engine::ui::Text{std::move(text)}, engine::ui::TextFont{size, {}},
              engine::ui::TextColor{colour});
}

// The ground point at wire position p, raised by `lift`.
glm::vec3 above(const shared::proto::Vec2& p, float lift) {
    // Wire positions are flat: their y becomes the world's z, and the height comes from the map's
    // ground.
    return {p.x, shared::map::ground_height(p.x, p.y) + lift, p.y};
}

// A positive angle turns +x towards -z. Wire angles run from +x towards +z, so callers pass them
// negated.
glm::quat yaw_about_up(float angle) {
    return glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f));
}

} // namespace

// Builds a flat ring segment centred on +x, from radius 0.7 to 1.6. The angle runs from -60 to 60
// degrees in 24 steps: i = 0 gives -1.047 rad, i = 12 gives 0. Each of the 25 stops adds an inner
// and then an outer vertex, 50 in all, and the index loop depends on that order.
engine::Mesh build_swing_mesh() {
    engine::Mesh mesh;
    for (int i = 0; i <= 24; ++i) {
        const float a = (static_cast<float>(i) / 24.0f) * 2.0943952f - 1.0471976f;
        mesh.positions.push_back({0.70000005f * std::cos(a), 0.0f, 0.70000005f * std::sin(a)});
        mesh.positions.push_back({1.6f * std::cos(a), 0.0f, 1.6f * std::sin(a)});
    }
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.colors.assign(mesh.positions.size(), glm::vec4(1.0f));
    engine::Indices32 idx;
    for (std::uint32_t i = 0; i < 24; ++i) {
        // `b` is the inner vertex of stop i, and `b + 2` that of the next stop. Two triangles fill
        // the gap between them; the last step has b = 46 and reaches vertex 49, the final one.
        const std::uint32_t b = 2 * i;
        for (std::uint32_t k : {b, b + 1, b + 2, b + 1, b + 3, b + 2})
            idx.push_back(k);
    }
    mesh.indices = std::move(idx);
    return mesh;
}

void init_effects(engine::World& world) {
    auto& meshes = world.resource_mut<engine::Assets<engine::Mesh>>();
    world.commands().insert_resource(SwingMesh{meshes.add(build_swing_mesh())});
}

void spawn_fx(engine::World& world) {
    const auto* swing = world.try_resource<SwingMesh>();
    if (!swing) return;
    auto& reader = world.local<engine::MessageReader<FxEvent>>();
    auto& materials = world.resource_mut<engine::Assets<engine::StandardMaterial>>();
    engine::Commands& cmd = world.commands();
    const std::optional<GameView> view = game_view(world);
    for (const FxEvent& ev : newest_events(reader.read(world))) {
        if (const auto* at = std::get_if<FxEvent::Attack>(&ev.value)) {
            // The direction of the blow, measured from +x towards +z. A target straight along wire
            // y gives a quarter turn; if both positions are equal the result is 0 and the arc
            // points along +x.
            const float a = std::atan2(at->target_pos.y - at->attacker_pos.y,
                                       at->target_pos.x - at->attacker_pos.x);
            engine::StandardMaterial mat;
            mat.base_color = swing_colour;
            mat.alpha_mode = engine::AlphaMode::Blend;
            mat.unlit = true;
            // The arc's triangles face down and the camera looks down on them.
            mat.double_sided = true;
            engine::Transform t;
            t.translation = above(at->attacker_pos, 0.9f);
            t.rotation = yaw_about_up(-a);
            // The yaw is stored without the minus sign, because `update_fx` adds the sweep to it
            // and negates the sum.
            cmd.spawn(world::GameEntity{}, SwordSwing{swing_secs, a}, engine::Mesh3d{swing->handle},
                      engine::MeshMaterial3d{materials.add(mat)}, t);
            spawn_number(cmd, view, std::to_string(at->damage), engine::Color::white(), 20.0f,
                         above(at->target_pos, 1.6f));
        } else if (const auto* heal = std::get_if<FxEvent::Heal>(&ev.value)) {
            spawn_number(cmd, view, "+" + std::to_string(heal->amount),
                         engine::Color::srgb(0.2f, 0.9f, 0.2f), 18.0f, above(heal->pos, 1.6f));
        } else if (const auto* xp = std::get_if<FxEvent::Xp>(&ev.value)) {
            spawn_number(cmd, view, "+" + std::to_string(xp->amount) + " XP",
                         engine::Color::srgb(0.8f, 0.3f, 1.0f), 18.0f, above(xp->pos, 2.0f));
        }
    }
}

void update_fx(engine::World& world) {
    const float dt = world.resource<engine::Time>().delta_secs;
    engine::Commands& cmd = world.commands();
    auto* materials = world.try_resource_mut<engine::Assets<engine::StandardMaterial>>();
    for (auto [e, swing, t, mat] : world.query<engine::Entity, SwordSwing, engine::Transform,
                                               const engine::MeshMaterial3d>()) {
        swing->remaining -= dt;
        // Progress from 0 to 1. The clamp matters on the last frame, when the remaining time can
        // fall below zero and would push the alpha negative.
        const float p = 1.0f - std::clamp(swing->remaining / swing_secs, 0.0f, 1.0f);
        // The sweep goes from -60 to 60 degrees around the stored yaw, converted to radians.
        // Halfway, p is 0.5, the offset is 0 and the arc points straight at the target with half
        // its starting alpha.
        t->rotation = yaw_about_up(-(((120.0f * p - 60.0f) * 0.017453292f) + swing->base_yaw));
        if (materials) {
            if (auto* m = materials->get_mut(mat.handle)) {
                m->base_color = swing_colour;
                m->base_color.a = (1.0f - p) * swing_alpha;
            }
        }
        if (swing->remaining <= 0.0f) {
            // The arc owns its material: it goes with the arc.
            if (materials) materials->remove(mat.handle);
            cmd.despawn_recursive(e);
        }
    }

    const std::optional<GameView> view = game_view(world);
    // The arcs are finished by now and need no camera. Without a view the numbers pause, their
    // remaining time included.
    if (!view) return;
    for (auto [e, num, node, colour] :
         world.query<engine::Entity, FloatingNumber, engine::ui::Node, engine::ui::TextColor>()) {
        num->remaining -= dt;
        // A number lives one second, so its remaining time already is the fraction left. At 0.25
        // s, p is 0.75: the number has risen 0.9 units and its alpha is 0.25.
        const float p = 1.0f - std::clamp(num->remaining, 0.0f, 1.0f);
        place_number(*node, view, num->pos + glm::vec3(0.0f, 1.2f * p, 0.0f));
        colour->color.a = 1.0f - p;
        if (num->remaining <= 0.0f) cmd.despawn_recursive(e);
    }
}

// Finds the materials through the arcs that carry them, so the arcs must still exist when it runs.
// It despawns nothing itself.
void teardown_fx(engine::World& world) {
    auto* materials = world.try_resource_mut<engine::Assets<engine::StandardMaterial>>();
    if (!materials) return;
    for (auto [mat] : world.query<const engine::MeshMaterial3d>(engine::With<SwordSwing>{}))
        materials->remove(mat.handle);
}

void EffectsPlugin::build(engine::App& app) const {
    // `dispatch_net` also depends on this registration: it leaves the inbox untouched while the
    // message type is missing.
    app.add_message<FxEvent>();
    app.add_systems(engine::Startup, init_effects);
    // The world's teardown despawns the arcs on leaving the game; their materials go with them.
    app.add_systems(engine::OnExit(state::AppState::Game), teardown_fx);
    app.add_systems(engine::Update, spawn_fx, update_fx)
        .run_if(engine::in_state(state::AppState::Game));
    app.add_systems(engine::Update, cap_live_effects)
        .run_if(engine::in_state(state::AppState::Game));
}

} // namespace client::effects
