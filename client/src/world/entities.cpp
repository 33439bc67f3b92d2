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

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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

// The map's corner heights as far as they have been asked for: the island never changes, and
// the ground under every entity is looked up each time the server moves it.
struct CornerHeights {
    static constexpr std::int32_t lo = -1;
    static constexpr std::int32_t span = shared::map::map_size + 3; // corners -1 ..= size + 1
    std::vector<float> heights;                                     // NaN: not worked out yet

    float operator()(std::int32_t vx, std::int32_t vz) {
        if (vx < lo || vz < lo || vx >= lo + span || vz >= lo + span)
            return shared::map::vertex_height(vx, vz);
        if (heights.empty())
            heights.assign(static_cast<std::size_t>(span * span),
                           std::numeric_limits<float>::quiet_NaN());
        float& h = heights[static_cast<std::size_t>((vz - lo) * span + (vx - lo))];
        if (std::isnan(h)) h = shared::map::vertex_height(vx, vz);
        return h;
    }
};

// The ground point of a wire position.
glm::vec3 ground_point(const shared::proto::Vec2& p, CornerHeights& corners) {
    return {p.x, shared::map::ground_height_from(p.x, p.y, corners), p.y};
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

// The heights of the four corners of one map cell, in ground_height_from's order.
struct CellHeights {
    std::int32_t x = 0, z = 0;
    std::array<float, 4> h{};
    bool set = false;
};

// The ground point of a wire position; the corners of its cell are remembered in `cell`, since
// an entity mostly stays within one cell from one snapshot to the next.
glm::vec3 ground_point(const shared::proto::Vec2& p, CornerHeights& corners, CellHeights& cell) {
    const std::int32_t ix = shared::map::detail::floor_to_int(p.x);
    const std::int32_t iz = shared::map::detail::floor_to_int(p.y);
    if (!cell.set || cell.x != ix || cell.z != iz) {
        constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
        const std::int32_t ix1 = ix == top ? ix : ix + 1;
        const std::int32_t iz1 = iz == top ? iz : iz + 1;
        cell = {
            ix, iz, {corners(ix, iz), corners(ix1, iz), corners(ix, iz1), corners(ix1, iz1)}, true};
    }
    // ground_height_from asks for exactly these four corners (the far ones equal the near ones
    // when saturated).
    const auto corner = [&](std::int32_t vx, std::int32_t vz) {
        return cell.h[(vz == iz ? 0 : 2) + (vx == ix ? 0 : 1)];
    };
    return {p.x, shared::map::ground_height_from(p.x, p.y, corner), p.y};
}

using engine::detail::npos;

// A world entity as this system last saw it, by snapshot key.
struct Known {
    engine::Entity entity;
    bool matches = false;       // holds every component of the update
    std::uint64_t seen = 0;     // the last run whose snapshot held its key
    shared::proto::Vec2 wire{}; // the last server position handed over ...
    glm::vec3 ground{0.0f};     // ... and its ground point
    bool placed = false;        // wire and ground are set
    CellHeights cell;           // the corners of the cell under `wire`
    // Pool slots of the updated components (npos: none); valid while pool_versions() stays.
    std::uint32_t target = npos, yaw = npos, transform = npos, moving = npos, seated = npos;
};

// Text keys looked up without building a string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

template <class K>
using KnownMap =
    std::conditional_t<std::is_same_v<K, std::string>,
                       std::unordered_map<std::string, Known, KeyHash, std::equal_to<>>,
                       std::unordered_map<K, Known>>;

// The known entities of one snapshot map, and which of them each snapshot position named last
// time: snapshots mostly list the same keys in the same order, so a key comparison usually
// replaces the hash lookup.
template <class K>
struct KnownOf {
    KnownMap<K> map;
    std::vector<typename KnownMap<K>::value_type*> at; // by position in the snapshot map
    std::size_t matching = 0;                          // entries that hold every component

    void clear() {
        map.clear();
        at.clear();
        matching = 0;
    }
    // The known entity of `key`, the snapshot's entry number `i`; null when there is none.
    Known* find(std::size_t i, const K& key) {
        auto*& hint = at[i];
        if (hint && hint->first == key) return &hint->second;
        auto it = map.find(key);
        hint = it == map.end() ? nullptr : &*it;
        return hint ? &hint->second : nullptr;
    }
};

// What sync_entities keeps between runs: the world entities by identity (rebuilt whenever an
// identity or one of the updated components is added, removed or rewritten elsewhere).
struct Known3 {
    KnownOf<std::string> characters;
    KnownOf<std::uint32_t> mobs;
    KnownOf<std::string> npcs;
    std::uint64_t run = 0;
    std::array<std::uint64_t, 6> versions{};
    bool valid = false;
};

// Structure versions of the pools of the identities and of every component update_known
// touches: the slots kept in Known stay put while these stay the same.
std::array<std::uint64_t, 6> pool_versions(const engine::World& world) {
    return {world.structure_version<EntityId>(),  world.structure_version<RenderTarget>(),
            world.structure_version<YawTarget>(), world.structure_version<engine::Transform>(),
            world.structure_version<Moving>(),    world.structure_version<Seated>()};
}

// Slot of e's C in its pool, or npos.
template <class C>
std::uint32_t slot_of(const engine::World& world, engine::Entity e) {
    const auto* pool = world.storage<C>();
    return pool ? pool->find(e.index) : npos;
}

void rebuild_known(engine::World& world, Known3& known) {
    known.characters.clear();
    known.mobs.clear();
    known.npcs.clear();
    // The first entity of an identity in query order is the one that is updated.
    for (auto [e, id] : world.query<engine::Entity, const EntityId>()) {
        Known k;
        k.entity = e;
        k.target = slot_of<RenderTarget>(world, e);
        k.yaw = slot_of<YawTarget>(world, e);
        k.transform = slot_of<engine::Transform>(world, e);
        k.moving = slot_of<Moving>(world, e);
        k.seated = slot_of<Seated>(world, e);
        k.matches = k.target != npos && k.yaw != npos && k.transform != npos;
        const auto add = [&](auto& of, const auto& key) {
            if (of.map.emplace(key, k).second && k.matches) ++of.matching;
        };
        if (const auto* p = std::get_if<EntityId::Player>(&id.value))
            add(known.characters, p->key);
        else if (const auto* m = std::get_if<EntityId::Mob>(&id.value))
            add(known.mobs, m->id);
        else
            add(known.npcs, std::get<EntityId::Npc>(id.value).key);
    }
    known.versions = pool_versions(world);
    known.valid = true;
}

// True when some identity was rewritten in place since the last run.
bool identities_rewritten(engine::World& world) {
    for (auto [e] : world.query<engine::Entity>(engine::Changed<EntityId>{})) {
        (void)e;
        return true;
    }
    return false;
}

// The pools update_known writes, fetched once per run.
struct Pools {
    engine::detail::Pool<RenderTarget>* target;
    engine::detail::Pool<YawTarget>* yaw;
    engine::detail::Pool<engine::Transform>* transform;
    engine::detail::Pool<Moving>* moving;
    engine::detail::Pool<Seated>* seated;
    std::uint64_t tick; // stamped on every write, as get_mut does
};

// Hands a known entity its entry's new server position, facing and seat.
void update_known(const Pools& pools, Known& k, const shared::proto::Vec2& wire, float yaw,
                  std::optional<bool> seated, float dt, CornerHeights& corners) {
    if (!k.matches) return;
    // The ground under an unchanged server position is the one found last time.
    if (!k.placed || !(k.wire.x == wire.x && k.wire.y == wire.y)) {
        k.ground = ground_point(wire, corners, k.cell);
        k.wire = wire;
        k.placed = true;
    }
    const glm::vec3 pos = k.ground;
    pools.target->mark_changed(k.target, pools.tick);
    RenderTarget& target = pools.target->at(k.target);
    const glm::vec3 current = target.position;
    if (k.moving != npos) {
        pools.moving->mark_changed(k.moving, pools.tick);
        Moving& moving = pools.moving->at(k.moving);
        const glm::vec3 d = pos - current;
        if (glm::dot(d, d) > 0.000001f) {
            moving.since = 0.0f;
            moving.moving = true;
        } else {
            moving.since += dt;
            const glm::vec3 lag = current - pools.transform->at(k.transform).translation;
            moving.moving = moving.since < 0.18f || glm::dot(lag, lag) > 0.004f;
        }
    }
    if (seated && k.seated != npos) {
        pools.seated->mark_changed(k.seated, pools.tick);
        pools.seated->at(k.seated).value = *seated;
    }
    target.position = pos;
    pools.yaw->mark_changed(k.yaw, pools.tick);
    pools.yaw->at(k.yaw).value = yaw;
}

// Queues the spawn of a new world entity for a snapshot entry.
void spawn_entity(engine::World& world, Entry entry, const std::string& my_key) {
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

// Despawns the entities of `known` whose key the snapshot no longer holds; `seen` counts the
// entities holding every component that this run's snapshot named.
template <class Of>
void despawn_unseen(engine::World& world, const Of& known, std::size_t seen, std::uint64_t run) {
    if (seen == known.matching) return; // every one was seen
    for (const auto& [key, k] : known.map)
        if (k.matches && k.seen != run) world.commands().despawn_recursive(k.entity);
}

} // namespace

void sync_entities(engine::World& world) {
    const auto* assets = world.try_resource<WorldAssets>();
    const auto* state = world.try_resource<state::WorldState>();
    if (!assets || !state || !state->loaded) return;
    const auto* session = world.try_resource<state::Session>();
    const std::string my_key = session ? session->char_key() : std::string();
    const float dt = world.resource<engine::Time>().delta_secs;

    Known3& known = world.local<Known3>();
    CornerHeights& corners = world.local<CornerHeights>();
    if (!known.valid || known.versions != pool_versions(world) || identities_rewritten(world))
        rebuild_known(world, known);
    const std::uint64_t run = ++known.run;
    const Pools pools{world.storage<RenderTarget>(),
                      world.storage<YawTarget>(),
                      world.storage<engine::Transform>(),
                      world.storage<Moving>(),
                      world.storage<Seated>(),
                      world.change_tick()};

    const auto& snap = state->snapshot;
    // Past the cap only the entries nearest to the own character get an entity.
    const std::vector<bool> keep = entity_cap::kept_entries(snap, my_key);
    if (!keep.empty())
        bounds::log_excess(world, bounds::Excess::Entities,
                           "a snapshot with more entities than the cap: only the nearest shown");
    std::size_t entry = 0;
    const auto kept = [&] { return keep.empty() || keep[entry++]; };
    // Marks a known entity seen; counts those holding every component.
    const auto see = [&](Known& k, std::size_t& seen) {
        if (k.seen == run) return;
        k.seen = run;
        if (k.matches) ++seen;
    };
    std::size_t seen_characters = 0, seen_mobs = 0, seen_npcs = 0;

    known.characters.at.resize(snap.characters.size());
    std::size_t i = 0;
    for (const auto& [key, c] : snap.characters) {
        const std::size_t at = i++;
        if (!kept()) continue;
        if (Known* k = known.characters.find(at, key)) {
            see(*k, seen_characters);
            update_known(pools, *k, c.position, c.facing, c.seated, dt, corners);
        } else {
            spawn_entity(world,
                         Entry{EntityId{EntityId::Player{key}}, ground_point(c.position, corners),
                               c.facing, assets->player_scene,
                               anim::AnimClips{assets->player_clips}, c.seated},
                         my_key);
        }
    }
    known.mobs.at.resize(snap.mobs.size());
    i = 0;
    for (const auto& [id, m] : snap.mobs) {
        const std::size_t at = i++;
        if (!kept()) continue;
        if (Known* k = known.mobs.find(at, id)) {
            see(*k, seen_mobs);
            update_known(pools, *k, m.position, m.facing, std::nullopt, dt, corners);
        } else {
            spawn_entity(world,
                         Entry{EntityId{EntityId::Mob{id}}, ground_point(m.position, corners),
                               m.facing, mob_scene(*assets, m.kind), mob_clips(*assets, m.kind),
                               std::nullopt},
                         my_key);
        }
    }
    known.npcs.at.resize(snap.npcs.size());
    i = 0;
    for (const auto& [key, n] : snap.npcs) {
        const std::size_t at = i++;
        if (!kept()) continue;
        if (Known* k = known.npcs.find(at, key)) {
            see(*k, seen_npcs);
            update_known(pools, *k, n.position, n.facing, std::nullopt, dt, corners);
        } else {
            spawn_entity(world,
                         Entry{EntityId{EntityId::Npc{key}}, ground_point(n.position, corners),
                               n.facing, assets->vendor_scene, std::nullopt, std::nullopt},
                         my_key);
        }
    }
    despawn_unseen(world, known.characters, seen_characters, run);
    despawn_unseen(world, known.mobs, seen_mobs, run);
    despawn_unseen(world, known.npcs, seen_npcs, run);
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
    world.query<engine::Transform, const RenderTarget, const YawTarget, const EntityId>().each(
        [&](engine::Mut<engine::Transform> t, const RenderTarget& target, const YawTarget& yaw,
            const EntityId& id) {
            const glm::vec3 goal = target.position;
            const glm::vec3 to = goal - t->translation;
            const float d = glm::length(to);
            if (d > 2.5f) {
                t->translation = goal;
            } else if (d > 0.0001f) {
                const float base = std::holds_alternative<EntityId::Mob>(id.value) ? 1.0f : 6.0f;
                const float speed =
                    d <= 0.5f ? base : std::min(2.5f * base, base + 8.0f * (d - 0.5f));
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
        });
}

} // namespace client::world::entities
