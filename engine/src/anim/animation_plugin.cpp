#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/app/time.hpp"
#include "engine/render/transform_system.hpp"
#include "engine/scene/name.hpp"
#include <memory>
#include <unordered_map>

namespace engine {
namespace {

// The targets of one clip for one player, one per channel (null where none was found), and
// each channel's key cursor.
struct Binding {
    std::vector<Entity> targets;
    std::vector<std::uint32_t> cursors;
    // The hierarchy version when every target was last seen alive: targets are the player or
    // its descendants, so none can have gone while the hierarchy stays as it was.
    std::uint64_t checked = ~std::uint64_t{0};
};

// Bindings per (player entity, clip), kept between runs; the players by entity index, so that
// finding a player's bindings costs no hashing.
struct TargetCache {
    struct Player {
        Entity entity = Entity::null();
        // (clip id, binding); bindings stay put while the list grows.
        std::vector<std::pair<std::uint32_t, std::unique_ptr<Binding>>> clips;
    };
    std::vector<Player> players;
    // Whether some player sits inside another's model; their targets may then overlap, and
    // the players are posed one after another.
    bool nested = false;
    std::uint64_t nesting_checked = ~std::uint64_t{0}; // hierarchy version of that answer
    std::size_t nesting_players = 0;                   // players seen by that answer

    // The bindings of `player`, emptied when its index belonged to another entity before.
    Player& of(Entity player) {
        if (player.index >= players.size()) players.resize(player.index + 1);
        Player& p = players[player.index];
        if (p.entity != player) {
            p.entity = player;
            p.clips.clear();
        }
        return p;
    }
};

Binding& targets_for(World& world, TargetCache::Player& cached, Handle<AnimationClip> h,
                     const AnimationClip& clip, bool& rebound) {
    std::unique_ptr<Binding>* slot = nullptr;
    for (auto& [id, binding] : cached.clips)
        if (id == h.id) slot = &binding;
    bool stale = !slot || (*slot)->targets.size() != clip.channels.size();
    if (!stale && (*slot)->checked != world.hierarchy_version())
        for (Entity t : (*slot)->targets)
            if (!t.is_null() && !world.alive(t)) stale = true;
    if (!stale) {
        (*slot)->checked = world.hierarchy_version();
        return **slot;
    }
    rebound = true;
    auto found = std::make_unique<Binding>();
    found->targets.reserve(clip.channels.size());
    for (const auto& ch : clip.channels)
        found->targets.push_back(find_animation_target(world, cached.entity, ch.target_path));
    found->cursors.assign(clip.channels.size(), 0);
    found->checked = world.hierarchy_version();
    if (!slot) slot = &cached.clips.emplace_back(h.id, nullptr).second;
    *slot = std::move(found);
    return **slot;
}

// One playing clip of one player, to be sampled.
struct Pose {
    const AnimationClip* clip;
    const ClipSegments* segments;
    Binding* binding;
    AnimationNodeIndex node; // its place in the player, where the seek time is read
    float blend;
};

// One player to advance and pose: its poses are [first, the next player's first).
struct Posed {
    Mut<AnimationPlayer> player;
    const AnimationGraph* graph;
    std::uint32_t first;
};

// The rotation segments of every clip played, worked out once while the clip store stays as it
// is.
struct SegmentCache {
    std::unordered_map<std::uint32_t, ClipSegments> clips;
    std::uint64_t revision = ~std::uint64_t{0};

    const ClipSegments& of(const Assets<AnimationClip>& store, Handle<AnimationClip> h,
                           const AnimationClip& clip) {
        if (revision != store.revision()) {
            clips.clear();
            revision = store.revision();
        }
        auto it = clips.find(h.id);
        if (it == clips.end()) it = clips.emplace(h.id, segments_of(clip)).first;
        return it->second;
    }
};

// True when some player descends from another (targets are the player or its descendants, so
// players apart from each other never share one).
bool players_nested(const World& world, const std::vector<Entity>& players) {
    for (Entity p : players)
        for (auto up = world.parent(p); up; up = world.parent(*up))
            if (world.has<AnimationPlayer>(*up)) return true;
    return false;
}

} // namespace

Entity find_animation_target(const World& world, Entity from,
                             const std::vector<std::string>& path) {
    if (path.empty() || !world.alive(from)) return Entity::null();
    const Name* own = world.get<Name>(from);
    if (own && own->value != path[0]) return Entity::null();
    Entity at = from;
    for (std::size_t i = 1; i < path.size(); ++i) {
        Entity next = Entity::null();
        for (Entity c : world.children(at)) {
            const Name* n = world.get<Name>(c);
            if (n && n->value == path[i]) {
                next = c;
                break;
            }
        }
        if (next.is_null()) return next;
        at = next;
    }
    return at;
}

void animate_players(World& world) {
    const auto* graphs = world.try_resource<Assets<AnimationGraph>>();
    const auto* clips = world.try_resource<Assets<AnimationClip>>();
    if (!graphs || !clips) return;
    float dt = world.resource<Time>().delta_secs;
    TargetCache& cache = world.local<TargetCache>();
    SegmentCache& segments = world.local<SegmentCache>();
    auto& poses = world.local<std::vector<Pose>>();
    auto& players = world.local<std::vector<Posed>>();
    auto& entities = world.local<std::vector<Entity>>();
    poses.clear();
    players.clear();
    entities.clear();
    bool rebound = false;
    // Finding the targets touches shared state: one thread. Which clips play, with what weight,
    // does not depend on advancing the clocks, which happens below.
    for (auto [e, player, graph_handle] :
         world.query<Entity, AnimationPlayer, const AnimationGraphHandle>()) {
        const AnimationGraph* graph = graphs->get(graph_handle.handle);
        if (!graph) continue;
        if (player.get().playing().empty()) continue;
        const auto first = static_cast<std::uint32_t>(poses.size());
        TargetCache::Player* cached = nullptr;
        float total = 0.0f;
        for (const auto& [index, active] : player.get().playing()) {
            const AnimationGraphNode* node = graph->node(index);
            if (!node || !node->clip) continue;
            const AnimationClip* clip = clips->get(*node->clip);
            float weight = active.weight * graph->effective_weight(index);
            if (!clip || weight <= 0.0f) continue;
            total += weight;
            float blend = weight / total; // the first clip replaces, later ones mix in
            if (!cached) cached = &cache.of(e);
            Binding& binding = targets_for(world, *cached, *node->clip, *clip, rebound);
            poses.push_back(
                {clip, &segments.of(*clips, *node->clip, *clip), &binding, index, blend});
        }
        players.push_back({player, graph, first});
        entities.push_back(e);
    }
    if (rebound || cache.nesting_checked != world.hierarchy_version() ||
        cache.nesting_players != entities.size()) {
        cache.nested = players_nested(world, entities);
        cache.nesting_checked = world.hierarchy_version();
        cache.nesting_players = entities.size();
    }

    // Each player advances its own clocks and writes only its own targets: players run in
    // parallel. Each player's clips are applied in order, so blending is the same as one after
    // another.
    auto* transforms = world.storage<Transform>();
    const std::uint64_t now = world.change_tick();
    auto pose_players = [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            Posed& posed = players[p];
            AnimationPlayer& player = posed.player.write();
            advance_player(player, *posed.graph, *clips, dt);
            const std::uint32_t last = p + 1 < players.size()
                                           ? players[p + 1].first
                                           : static_cast<std::uint32_t>(poses.size());
            if (!transforms) continue;
            for (std::uint32_t k = posed.first; k < last; ++k) {
                const Pose& pose = poses[k];
                const float seek = player.playing().find(pose.node)->second.seek_time;
                const auto& channels = pose.clip->channels;
                for (std::size_t c = 0; c < channels.size(); ++c) {
                    const Entity target = pose.binding->targets[c];
                    if (target.is_null()) continue;
                    const std::uint32_t slot = transforms->find(target.index);
                    if (slot == detail::npos) continue;
                    transforms->mark_changed(slot, now);
                    apply_channel(channels[c], seek, pose.blend, transforms->at(slot),
                                  pose.binding->cursors[c], &(*pose.segments)[c]);
                }
            }
        }
    };
    if (cache.nested)
        pose_players(0, players.size());
    else
        parallel_for(world, players.size(), 16, pose_players);
}

void AnimationPlugin::build(App& app) const {
    app.init_resource<Assets<AnimationClip>>();
    app.init_resource<Assets<AnimationGraph>>();
    app.add_systems(Last, animate_players)
        .label("animate_players")
        .after("spawn_scene_roots")
        .before(propagate_transforms_system);
}

} // namespace engine
