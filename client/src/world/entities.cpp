#include "world/entities.hpp"

#include "bounds/excess_log.hpp"

#include "engine/app/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "map/island.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "world/anim.hpp"
#include "world/assets.hpp"
#include "world/entity_cap.hpp"
#include "world/mod.hpp"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace client::world::entities {

namespace {

using assets::WorldAssets;

// What the snapshot says about one entry.
struct Entry {
    EntityId id;
    glm::vec3 pos;
    float yaw = 0.0f;
    engine::Handle<engine::Scene> model;
    std::optional<anim::AnimClips> clips;
    std::optional<bool> seated;
};

// The rotation by yaw about the vertical axis.
glm::quat yaw_rotation(float yaw) {
    return glm::quat(std::cos(yaw / 2.0f), 0.0f, std::sin(yaw / 2.0f), 0.0f);
}

// The ground point of a wire position.
glm::vec3 ground_point(const shared::proto::Vec2& p) {
    return {p.x, shared::map::ground_height(p.x, p.y), p.y};
}

// A mob's slots: walk, attack, idle, and idle again for sit.
anim::AnimClips mob_clips(const WorldAssets& a, shared::proto::MobKind kind) {
    const auto& c = a.mob_clips[static_cast<std::size_t>(kind) % a.mob_clips.size()];
    return anim::AnimClips{{c[0], c[1], c[2], c[2]}};
}

engine::Handle<engine::Scene> mob_scene(const WorldAssets& a, shared::proto::MobKind kind) {
    switch (kind) {
    case shared::proto::MobKind::Skeleton:
        return a.skeleton_scene;
    case shared::proto::MobKind::Goblin:
        return a.goblin_scene;
    case shared::proto::MobKind::Orc:
        return a.orc_scene;
    case shared::proto::MobKind::Ghoul:
        return a.ghoul_scene;
    }
    return a.skeleton_scene;
}

struct Existing {
    engine::Entity entity;
    bool matches = false; // holds every component of the update
};

// Updates the existing entity or queues the spawn of a new one.
void upsert(engine::World& world, const std::unordered_map<EntityId, Existing>& existing,
            std::unordered_set<EntityId>& seen, Entry entry, const std::string& my_key, float dt) {
    seen.insert(entry.id);
    if (auto it = existing.find(entry.id); it != existing.end()) {
        if (!it->second.matches) return;
        const engine::Entity e = it->second.entity;
        auto* target = world.get_mut<RenderTarget>(e);
        const glm::vec3 current = target->position;
        if (auto* moving = world.get_mut<Moving>(e)) {
            const glm::vec3 d = entry.pos - current;
            if (glm::dot(d, d) > 0.000001f) {
                moving->since = 0.0f;
                moving->moving = true;
            } else {
                moving->since += dt;
                const glm::vec3 lag = current - world.get<engine::Transform>(e)->translation;
                moving->moving = moving->since < 0.18f || glm::dot(lag, lag) > 0.004f;
            }
        }
        if (entry.seated) {
            if (auto* seated = world.get_mut<Seated>(e)) seated->value = *entry.seated;
        }
        target->position = entry.pos;
        world.get_mut<YawTarget>(e)->value = entry.yaw;
        return;
    }
    engine::Commands& cmd = world.commands();
    engine::Transform t;
    t.translation = entry.pos;
    t.rotation = yaw_rotation(entry.yaw);
    const bool local = std::holds_alternative<EntityId::Player>(entry.id.value) &&
                       std::get<EntityId::Player>(entry.id.value).key == my_key;
    const engine::Entity e = cmd.spawn(entry.id, RenderTarget{entry.pos}, YawTarget{entry.yaw},
                                       GameEntity{}, engine::SceneRoot{entry.model}, t);
    if (entry.clips) {
        cmd.insert(e, *entry.clips);
        cmd.insert(e, anim::AnimCtl{});
        cmd.insert(e, Moving{});
    }
    if (entry.seated) cmd.insert(e, Seated{*entry.seated});
    if (local) cmd.insert(e, LocalPlayer{});
}

} // namespace

void sync_entities(engine::World& world) {
    const auto* assets = world.try_resource<WorldAssets>();
    const auto* state = world.try_resource<state::WorldState>();
    if (!assets || !state || !state->loaded) return;
    const auto* session = world.try_resource<state::Session>();
    const std::string my_key = session ? session->char_key() : std::string();
    const float dt = world.resource<engine::Time>().delta_secs;

    std::unordered_map<EntityId, Existing> existing;
    for (auto [e, id] : world.query<engine::Entity, const EntityId>()) {
        const bool matches = world.has<RenderTarget>(e) && world.has<YawTarget>(e) &&
                             world.has<engine::Transform>(e);
        existing.emplace(id, Existing{e, matches});
    }

    const auto& snap = state->snapshot;
    // Past the cap only the entries nearest to the own character get an entity.
    const std::vector<bool> keep = entity_cap::kept_entries(snap, my_key);
    if (!keep.empty())
        bounds::log_excess(world, bounds::Excess::Entities,
                           "a snapshot with more entities than the cap: only the nearest shown");
    std::size_t entry = 0;
    const auto kept = [&] { return keep.empty() || keep[entry++]; };

    std::unordered_set<EntityId> seen;
    seen.reserve(snap.characters.size() + snap.mobs.size() + snap.npcs.size());
    for (const auto& [key, c] : snap.characters)
        if (kept())
            upsert(world, existing, seen,
                   Entry{EntityId{EntityId::Player{key}}, ground_point(c.position), c.facing,
                         assets->player_scene, anim::AnimClips{assets->player_clips}, c.seated},
                   my_key, dt);
    for (const auto& [id, m] : snap.mobs)
        if (kept())
            upsert(world, existing, seen,
                   Entry{EntityId{EntityId::Mob{id}}, ground_point(m.position), m.facing,
                         mob_scene(*assets, m.kind), mob_clips(*assets, m.kind), std::nullopt},
                   my_key, dt);
    for (const auto& [key, n] : snap.npcs)
        if (kept())
            upsert(world, existing, seen,
                   Entry{EntityId{EntityId::Npc{key}}, ground_point(n.position), n.facing,
                         assets->vendor_scene, std::nullopt, std::nullopt},
                   my_key, dt);

    for (const auto& [id, ex] : existing) {
        if (ex.matches && !seen.contains(id)) world.commands().despawn_recursive(ex.entity);
    }
}

// The angle about the vertical axis of a rotation (first angle of its Y, X, Z decomposition).
float yaw_of(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(q);
    // With R = Ry Rx Rz: m[2][0] = sin(y) cos(x), m[2][2] = cos(y) cos(x) (column-major).
    return std::atan2(m[2][0], m[2][2]);
}

void lerp_to_target(engine::World& world) {
    const float dt = world.resource<engine::Time>().delta_secs;
    const float k = 1.0f - std::exp(-12.0f * dt);
    constexpr float pi = 3.1415927f;
    constexpr float two_pi = 6.2831855f;
    for (auto [t, target, yaw, id] :
         world.query<engine::Transform, const RenderTarget, const YawTarget, const EntityId>()) {
        const glm::vec3 goal = target.position;
        const glm::vec3 to = goal - t->translation;
        const float d = glm::length(to);
        if (d > 2.5f) {
            t->translation = goal;
        } else if (d > 0.0001f) {
            const float base = std::holds_alternative<EntityId::Mob>(id.value) ? 1.0f : 6.0f;
            const float speed = d <= 0.5f ? base : std::min(2.5f * base, base + 8.0f * (d - 0.5f));
            const float f = std::min(speed * dt / d, 1.0f);
            t->translation += f * to;
        }
        const float current = yaw_of(t->rotation);
        float delta = yaw.value - current;
        while (delta > pi)
            delta -= two_pi;
        while (delta < -pi)
            delta += two_pi;
        t->rotation = yaw_rotation(current + delta * k);
    }
}

} // namespace client::world::entities
