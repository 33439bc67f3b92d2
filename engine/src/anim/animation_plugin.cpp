#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/app/time.hpp"
#include "engine/render/transform_system.hpp"
#include "engine/scene/name.hpp"
#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// What posing needs to know of a clip beyond its keys: the rotation segments, and which
// channels hold one value throughout (sampled as their first key, with no search).
struct ClipFacts {
    ClipSegments segments;
    std::vector<std::uint8_t> constant; // per channel
};

ClipFacts facts_of(const AnimationClip& clip) {
    ClipFacts f{segments_of(clip), std::vector<std::uint8_t>(clip.channels.size(), 0)};
    for (std::size_t c = 0; c < clip.channels.size(); ++c) {
        const AnimationChannel& ch = clip.channels[c];
        const std::size_t n = std::min(ch.times.size(), ch.values.size());
        bool same = n > 0;
        for (std::size_t k = 1; k < n && same; ++k)
            same = ch.values[k] == ch.values[0];
        f.constant[c] = same;
    }
    return f;
}

// What one channel of one clip drives for one player: the target (null where none was found),
// where its Transform sits in the pool, and the channel's key cursor.
struct ChannelTarget {
    Entity target;
    std::uint32_t slot = detail::npos;
    std::uint32_t cursor = 0;
};

// The targets of one clip for one player, one per channel, in one block.
struct Binding {
    std::uint32_t clip = 0; // the clip's id
    std::vector<ChannelTarget> channels;
    const ClipFacts* facts = nullptr;
    std::uint64_t facts_generation = ~std::uint64_t{0}; // facts cache state of `facts`
    // The hierarchy version when every target was last seen alive: targets are the player or
    // its descendants, so none can have gone while the hierarchy stays as it was.
    std::uint64_t checked = ~std::uint64_t{0};
    std::uint64_t slots_version = ~std::uint64_t{0}; // Transform pool layout of the slots
};

// Bindings per (player entity, clip), kept between runs; the players by entity index, so that
// finding a player's bindings costs no hashing. Sized before posing starts, so that players
// posed side by side each touch only their own entry.
struct TargetCache {
    struct Player {
        Entity entity = Entity::null();
        std::vector<Binding> clips;
    };
    std::vector<Player> players;
    // Whether some player sits inside another's model; their targets may then overlap, and
    // the players are posed one after another.
    bool nested = false;
    std::uint64_t nesting_checked = ~std::uint64_t{0}; // hierarchy version of that answer
    std::vector<Entity> nesting_players;               // players seen by that answer

    // The bindings of `player`, emptied when its index belonged to another entity before.
    Player& of(Entity player) {
        Player& p = players[player.index];
        if (p.entity != player) {
            p.entity = player;
            p.clips.clear();
        }
        return p;
    }
};

// The facts of the clips played, kept while the clip store stays as it is. Only read while
// players are posed: a clip not worked out yet is noted and added after posing, so its players
// sample the plain way until then.
struct ClipFactsCache {
    std::unordered_map<std::uint32_t, ClipFacts> clips;
    std::uint64_t revision = ~std::uint64_t{0};
    std::uint64_t generation = 0; // bumped whenever `clips` changes
    std::mutex missing_mutex;
    std::vector<Handle<AnimationClip>> missing;

    void follow(const Assets<AnimationClip>& store) {
        if (revision == store.revision()) return;
        clips.clear();
        revision = store.revision();
        ++generation;
    }

    const ClipFacts* find(Handle<AnimationClip> h) {
        auto it = clips.find(h.id);
        if (it != clips.end()) return &it->second;
        std::lock_guard lock(missing_mutex);
        missing.push_back(h);
        return nullptr;
    }

    void add_missing(const Assets<AnimationClip>& store) {
        for (Handle<AnimationClip> h : missing)
            if (const AnimationClip* clip = store.get(h); clip && !clips.contains(h.id)) {
                clips.emplace(h.id, facts_of(*clip));
                ++generation;
            }
        missing.clear();
    }
};

// The index in `cached.clips` of the binding of clip `h`, bound afresh when missing or stale.
std::size_t targets_for(const World& world, TargetCache::Player& cached, Handle<AnimationClip> h,
                        const AnimationClip& clip, ClipFactsCache& cache) {
    std::size_t at = cached.clips.size();
    for (std::size_t i = 0; i < cached.clips.size(); ++i)
        if (cached.clips[i].clip == h.id) at = i;
    bool stale =
        at == cached.clips.size() || cached.clips[at].channels.size() != clip.channels.size();
    if (!stale && cached.clips[at].checked != world.hierarchy_version())
        for (const ChannelTarget& t : cached.clips[at].channels)
            if (!t.target.is_null() && !world.alive(t.target)) stale = true;
    if (!stale) {
        Binding& b = cached.clips[at];
        b.checked = world.hierarchy_version();
        if (b.facts_generation != cache.generation) {
            b.facts = cache.find(h);
            b.facts_generation = cache.generation;
        }
        return at;
    }
    if (at == cached.clips.size()) cached.clips.emplace_back();
    Binding& b = cached.clips[at];
    b = Binding{};
    b.clip = h.id;
    b.channels.reserve(clip.channels.size());
    for (const auto& ch : clip.channels)
        b.channels.push_back({find_animation_target(world, cached.entity, ch.target_path)});
    b.facts = cache.find(h);
    b.facts_generation = cache.generation;
    b.checked = world.hierarchy_version();
    return at;
}

// One player to advance and pose.
struct Posed {
    Entity entity;
    Mut<AnimationPlayer> player;
    Handle<AnimationGraph> graph;
};

// True when some player descends from another (targets are the player or its descendants, so
// players apart from each other never share one).
bool players_nested(const World& world, const std::vector<Posed>& players) {
    for (const Posed& p : players)
        for (auto up = world.parent(p.entity); up; up = world.parent(*up))
            if (world.has<AnimationPlayer>(*up)) return true;
    return false;
}

bool same_players(const std::vector<Entity>& seen, const std::vector<Posed>& players) {
    if (seen.size() != players.size()) return false;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != players[i].entity) return false;
    return true;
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
    ClipFactsCache& facts_cache = world.local<ClipFactsCache>();
    auto& players = world.local<std::vector<Posed>>();
    players.clear();
    // Gathering the players and shaping what they share happens on one thread; the rest of
    // each player's work is its own, on workers woken now so they are up by then.
    constexpr std::size_t grain = 16;
    if (const auto* all = world.storage<AnimationPlayer>(); all && all->size() > grain)
        wake_workers(world);
    facts_cache.follow(*clips);
    std::size_t top = 0;
    for (auto [e, player, graph] :
         world.query<Entity, AnimationPlayer, const AnimationGraphHandle>()) {
        if (player.get().playing().empty()) continue;
        players.push_back({e, player, graph.handle});
        top = std::max<std::size_t>(top, e.index + 1);
    }
    if (cache.players.size() < top) cache.players.resize(top);
    if (cache.nesting_checked != world.hierarchy_version() ||
        !same_players(cache.nesting_players, players)) {
        cache.nested = players_nested(world, players);
        cache.nesting_checked = world.hierarchy_version();
        cache.nesting_players.clear();
        for (const Posed& p : players)
            cache.nesting_players.push_back(p.entity);
    }

    // Each player advances its own clocks and writes only its own targets: players run in
    // parallel. Each player's clips are applied in order, so blending is the same as one after
    // another. Which clips play, with what weight, does not depend on advancing the clocks.
    auto* transforms = world.storage<Transform>();
    const std::uint64_t layout = world.structure_version<Transform>();
    const std::uint64_t now = world.change_tick();
    const World& view = world;
    struct Pose {
        const AnimationClip* clip;
        std::size_t binding; // in the player's cached clips
        AnimationNodeIndex node;
        float blend;
    };
    auto pose_players = [&](std::size_t begin, std::size_t end) {
        std::vector<Pose> poses;
        for (std::size_t p = begin; p < end; ++p) {
            Posed& posed = players[p];
            const AnimationGraph* graph = graphs->get(posed.graph);
            if (!graph) continue;
            poses.clear();
            TargetCache::Player* cached = nullptr;
            float total = 0.0f;
            for (const auto& [index, active] : posed.player.get().playing()) {
                const AnimationGraphNode* node = graph->node(index);
                if (!node || !node->clip) continue;
                const AnimationClip* clip = clips->get(*node->clip);
                float weight = active.weight * graph->effective_weight(index);
                if (!clip || weight <= 0.0f) continue;
                total += weight;
                float blend = weight / total; // the first clip replaces, later ones mix in
                if (!cached) cached = &cache.of(posed.entity);
                poses.push_back({clip, targets_for(view, *cached, *node->clip, *clip, facts_cache),
                                 index, blend});
            }
            AnimationPlayer& player = posed.player.write();
            advance_player(player, *graph, *clips, dt);
            if (!transforms) continue;
            for (const Pose& pose : poses) {
                Binding& binding = cached->clips[pose.binding];
                if (binding.slots_version != layout) {
                    for (ChannelTarget& t : binding.channels)
                        t.slot =
                            t.target.is_null() ? detail::npos : transforms->find(t.target.index);
                    binding.slots_version = layout;
                }
                const float seek = player.playing().find(pose.node)->second.seek_time;
                const ClipFacts* facts = binding.facts;
                const auto& channels = pose.clip->channels;
                for (std::size_t c = 0; c < channels.size(); ++c) {
                    ChannelTarget& t = binding.channels[c];
                    if (t.slot == detail::npos) continue;
                    transforms->mark_changed(t.slot, now);
                    // A channel with one value needs no search: its first key is that value.
                    const float at = facts && facts->constant[c] ? channels[c].times.front() : seek;
                    apply_channel(channels[c], at, pose.blend, transforms->at(t.slot), t.cursor,
                                  facts ? &facts->segments[c] : nullptr);
                }
            }
        }
    };
    if (cache.nested)
        pose_players(0, players.size());
    else
        parallel_for(world, players.size(), grain, pose_players);
    facts_cache.add_missing(*clips);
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
