#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/app/time.hpp"
#include "engine/render/transform_system.hpp"
#include "engine/scene/name.hpp"
#include <unordered_map>

namespace engine {
namespace {

// The targets of one clip for one player, one per channel (null where none was found), and
// each channel's key cursor.
struct Binding {
    std::vector<Entity> targets;
    std::vector<std::uint32_t> cursors;
};

// Bindings per (player entity, clip), kept between runs.
struct TargetCache {
    std::unordered_map<Entity, std::unordered_map<std::uint32_t, Binding>> players;
    // Whether some player sits inside another's model; their targets may then overlap, and
    // the players are posed one after another.
    bool nested = false;
    std::uint64_t nesting_checked = ~std::uint64_t{0}; // hierarchy version of that answer
    std::size_t nesting_players = 0;                   // players seen by that answer
};

Binding& targets_for(World& world, TargetCache& cache, Entity player, Handle<AnimationClip> h,
                     const AnimationClip& clip, bool& rebound) {
    auto& per_clip = cache.players[player];
    auto it = per_clip.find(h.id);
    bool stale = it == per_clip.end() || it->second.targets.size() != clip.channels.size();
    if (!stale)
        for (Entity t : it->second.targets)
            if (!t.is_null() && !world.alive(t)) stale = true;
    if (!stale) return it->second;
    rebound = true;
    Binding found;
    found.targets.reserve(clip.channels.size());
    for (const auto& ch : clip.channels)
        found.targets.push_back(find_animation_target(world, player, ch.target_path));
    found.cursors.assign(clip.channels.size(), 0);
    return per_clip[h.id] = std::move(found);
}

// One playing clip of one player, to be sampled.
struct Pose {
    const AnimationClip* clip;
    const ClipSegments* segments;
    Binding* binding;
    float seek_time;
    float blend;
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
    auto& players = world.local<std::vector<Entity>>();
    auto& first_pose = world.local<std::vector<std::uint32_t>>(); // per player, then the end
    poses.clear();
    players.clear();
    first_pose.clear();
    std::size_t player_count = 0;
    bool rebound = false;
    // Advancing the clocks and finding the targets touch shared state: one thread.
    for (auto [e, player, graph_handle] :
         world.query<Entity, AnimationPlayer, const AnimationGraphHandle>()) {
        ++player_count;
        const AnimationGraph* graph = graphs->get(graph_handle.handle);
        if (!graph) continue;
        if (player.get().playing().empty()) continue;
        advance_player(player.write(), *graph, *clips, dt);
        const auto first = static_cast<std::uint32_t>(poses.size());
        float total = 0.0f;
        for (const auto& [index, active] : player.get().playing()) {
            const AnimationGraphNode* node = graph->node(index);
            if (!node || !node->clip) continue;
            const AnimationClip* clip = clips->get(*node->clip);
            float weight = active.weight * graph->effective_weight(index);
            if (!clip || weight <= 0.0f) continue;
            total += weight;
            float blend = weight / total; // the first clip replaces, later ones mix in
            Binding& binding = targets_for(world, cache, e, *node->clip, *clip, rebound);
            poses.push_back({clip, &segments.of(*clips, *node->clip, *clip), &binding,
                             active.seek_time, blend});
        }
        if (poses.size() == first) continue;
        players.push_back(e);
        first_pose.push_back(first);
    }
    first_pose.push_back(static_cast<std::uint32_t>(poses.size()));
    if (rebound || cache.nesting_checked != world.hierarchy_version() ||
        cache.nesting_players != players.size()) {
        cache.nested = players_nested(world, players);
        cache.nesting_checked = world.hierarchy_version();
        cache.nesting_players = players.size();
    }

    // Sampling writes only each player's own targets: players are posed in parallel. Each
    // player's clips are applied in order, so blending is the same as one after another.
    if (auto* transforms = world.storage<Transform>(); transforms && !players.empty()) {
        const std::uint64_t now = world.change_tick();
        auto pose_players = [&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; ++p) {
                for (std::uint32_t k = first_pose[p]; k < first_pose[p + 1]; ++k) {
                    const Pose& pose = poses[k];
                    const auto& channels = pose.clip->channels;
                    for (std::size_t c = 0; c < channels.size(); ++c) {
                        const Entity target = pose.binding->targets[c];
                        if (target.is_null()) continue;
                        const std::uint32_t slot = transforms->find(target.index);
                        if (slot == detail::npos) continue;
                        transforms->mark_changed(slot, now);
                        apply_channel(channels[c], pose.seek_time, pose.blend, transforms->at(slot),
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
    // Forget players that are gone.
    if (cache.players.size() > 2 * player_count + 16)
        std::erase_if(cache.players, [&](const auto& kv) { return !world.alive(kv.first); });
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
