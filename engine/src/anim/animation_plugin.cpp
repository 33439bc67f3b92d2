#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/time.hpp"
#include "engine/render/transform_system.hpp"
#include "engine/scene/name.hpp"
#include <unordered_map>

namespace engine {
namespace {

// Resolved targets per (player entity, clip), one per channel; null where none was found.
struct TargetCache {
    std::unordered_map<Entity, std::unordered_map<std::uint32_t, std::vector<Entity>>> players;
};

const std::vector<Entity>& targets_for(World& world, TargetCache& cache, Entity player,
                                       Handle<AnimationClip> h, const AnimationClip& clip) {
    auto& per_clip = cache.players[player];
    auto it = per_clip.find(h.id);
    bool stale = it == per_clip.end() || it->second.size() != clip.channels.size();
    if (!stale)
        for (Entity t : it->second)
            if (!t.is_null() && !world.alive(t)) stale = true;
    if (!stale) return it->second;
    std::vector<Entity> found;
    found.reserve(clip.channels.size());
    for (const auto& ch : clip.channels)
        found.push_back(find_animation_target(world, player, ch.target_path));
    return per_clip[h.id] = std::move(found);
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
    std::size_t players = 0;
    for (auto [e, player, graph_handle] :
         world.query<Entity, AnimationPlayer, const AnimationGraphHandle>()) {
        ++players;
        const AnimationGraph* graph = graphs->get(graph_handle.handle);
        if (!graph) continue;
        if (player.get().playing().empty()) continue;
        advance_player(player.write(), *graph, *clips, dt);
        float total = 0.0f;
        for (const auto& [index, active] : player.get().playing()) {
            const AnimationGraphNode* node = graph->node(index);
            if (!node || !node->clip) continue;
            const AnimationClip* clip = clips->get(*node->clip);
            float weight = active.weight * graph->effective_weight(index);
            if (!clip || weight <= 0.0f) continue;
            total += weight;
            float blend = weight / total; // the first clip replaces, later ones mix in
            const auto& targets = targets_for(world, cache, e, *node->clip, *clip);
            for (std::size_t c = 0; c < clip->channels.size(); ++c) {
                if (targets[c].is_null()) continue;
                if (Transform* t = world.get_mut<Transform>(targets[c]))
                    apply_channel(clip->channels[c], active.seek_time, blend, *t);
            }
        }
    }
    // Forget players that are gone.
    if (cache.players.size() > 2 * players + 16)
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
