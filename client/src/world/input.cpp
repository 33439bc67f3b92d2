/*
 * Turns held keys into move requests and left clicks into target selections. Both systems send
 * through one helper that does nothing when there is no NetClient. `movement_input` compares
 * against the stored direction, so holding a key sends one message rather than one per frame.
 * `pick_system` clears its result on each run, projects the entities into the viewport, and writes
 * a hit to local state as well as sending it.
 */
#include "world/input.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "net/net_client.hpp"
#include "proto/message.hpp"
#include "state/current_target.hpp"
#include "ui/hud/ui_hovered.hpp"
#include "world/camera.hpp"

#include <cmath>
#include <string>

namespace client::world::input {

namespace {

using shared::proto::ClientMessage;
using shared::proto::TargetType;

// Sends a message when connected; failures are dropped.
void send(engine::World& world, ClientMessage message) {
    if (auto* net = world.try_resource_mut_unmarked<net::NetClient>()) (void)net->send(message);
}

// The target type and id text that select `id`.
std::pair<TargetType, std::string> target_of(const entities::EntityId& id) {
    using entities::EntityId;
    // The message carries ids as text, so mob 42 becomes "42" while players and NPCs pass their
    // key through.
    if (const auto* p = std::get_if<EntityId::Player>(&id.value))
        return {TargetType::Player, p->key};
    if (const auto* m = std::get_if<EntityId::Mob>(&id.value))
        return {TargetType::Mob, std::to_string(m->id)};
    return {TargetType::Npc, std::get<EntityId::Npc>(id.value).key};
}

} // namespace

shared::proto::Vec2 ground_direction(float x, float z) {
    // Turns the key axes by 45 degrees on the ground. Up alone (0, -1) gives about (-0.71, -0.71);
    // up and right together (1, -1) give (0, -1.41), which is scaled to (0, -1) so diagonals are
    // no faster.
    shared::proto::Vec2 d{0.7071067f * (x + z), 0.7071067f * (z - x)};
    const float len2 = d.x * d.x + d.y * d.y;
    // Opposite or no keys give length 0, and dividing by it would yield NaN.
    if (len2 > 0.0f) {
        const float len = std::sqrt(len2);
        return {d.x / len, d.y / len};
    }
    return {};
}

void movement_input(engine::World& world) {
    auto* move = world.try_resource_mut_unmarked<MoveInput>();
    if (!move) return;
    const auto* captured = world.try_resource<KeyboardCaptured>();
    // Stays zero while the keyboard is captured, so a walking character is sent one stop when
    // typing begins.
    shared::proto::Vec2 d{};
    if (!(captured && captured->value)) {
        const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
        if (!keys) return;
        using engine::KeyCode;
        float x = 0.0f;
        float z = 0.0f;
        if (keys->pressed(KeyCode::A) || keys->pressed(KeyCode::ArrowLeft)) x = -1.0f;
        // Adding instead of assigning lets opposite keys cancel: left and right together give 0.
        if (keys->pressed(KeyCode::D) || keys->pressed(KeyCode::ArrowRight)) x += 1.0f;
        if (keys->pressed(KeyCode::W) || keys->pressed(KeyCode::ArrowUp)) z = -1.0f;
        if (keys->pressed(KeyCode::S) || keys->pressed(KeyCode::ArrowDown)) z += 1.0f;
        d = ground_direction(x, z);
    }
    if (d == move->value) return;
    move->value = d;
    // The resource was fetched unmarked, so the change is recorded by hand, and only when the
    // direction differs.
    world.mark_resource_changed<MoveInput>();
    send(world, ClientMessage{ClientMessage::Move{d}});
}

void pick_system(engine::World& world) {
    auto* result = world.try_resource_mut<PickResult>();
    if (!result) return;
    *result = PickResult{};
    const auto* mouse = world.try_resource<engine::ButtonInput<engine::MouseButton>>();
    if (!mouse || !mouse->just_pressed(engine::MouseButton::Left)) return;
    const auto* hovered = world.try_resource<ui::hud::UiHovered>();
    // Returning here leaves `missed` false, so a click on the HUD is not reported as a click on
    // empty ground.
    if (hovered && hovered->value) return;

    std::optional<glm::vec2> cursor;
    glm::vec2 viewport{};
    int windows = 0;
    for (auto [w] : world.query<const engine::Window>(engine::With<engine::PrimaryWindow>{})) {
        ++windows;
        const auto& p = w.physical_cursor_position;
        if (p && p->x >= 0.0f && p->y >= 0.0f && p->x < float(w.resolution.physical_width) &&
            p->y < float(w.resolution.physical_height)) {
            // Converts to logical pixels, the unit of `pick_radius`: at scale 1.5, physical x 300
            // becomes 200.
            cursor = *p / w.scale_factor();
            viewport = {w.width(), w.height()};
        }
    }
    if (windows != 1 || !cursor) return;

    const engine::Camera* camera = nullptr;
    const engine::GlobalTransform* global = nullptr;
    int cams = 0;
    for (auto [c, g] : world.query<const engine::Camera, const engine::GlobalTransform>(
             engine::With<camera::GameCamera>{})) {
        camera = &c;
        global = &g;
        ++cams;
    }
    if (cams != 1) return;

    std::optional<entities::EntityId> best;
    struct {
        float x = 0.0f;
        float z = 0.0f;
    } best_pos;
    float best_dist = pick_radius;
    for (auto [id, target] :
         world.query<const entities::EntityId, const entities::RenderTarget>()) {
        // Aims at a fixed height of 0.9 above each entity's x and z; the target's own y is not
        // used.
        const auto p = engine::world_to_viewport(
            *camera, *global, viewport, glm::vec3(target.position.x, 0.9f, target.position.z));
        if (!p) continue;
        const float dist = glm::length(*p - *cursor);
        // The strict comparison keeps the first of equally near entities.
        if (dist < pick_radius && (!best || dist < best_dist)) {
            best = id;
            best_pos.x = target.position.x;
            best_pos.z = target.position.z;
            best_dist = dist;
        }
    }
    if (!best) {
        // Set only for a left click inside the window that had no entity in range.
        result->missed = true;
        return;
    }
    auto [kind, text] = target_of(*best);
    // The selection takes effect locally without waiting for a server reply.
    auto& current = world.resource_mut<state::CurrentTarget>();
    current.kind = kind;
    current.id = text;
    send(world, ClientMessage{ClientMessage::SetTarget{kind, text}});
    result->entity = *best;
    result->pos = {best_pos.x, best_pos.z};
}

} // namespace client::world::input
