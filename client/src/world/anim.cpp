/*
 * Two systems meet in AnimCtl: trigger_attack_anims sets attack_pending on the entity an attack
 * event names, and animate_walks uses up that flag while choosing the clip to show. A model is
 * bound once, when an animation player is found below it; the player entity and node numbers are
 * then kept in AnimCtl, so later runs skip the search. AnimCtl also remembers the state shown, so
 * a clip is started only when the state changes or a new attack arrives.
 */
#include "world/anim.hpp"

#include "effects/fx_event.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/messages.hpp"
#include "world/entities.hpp"

#include <charconv>
#include <vector>

namespace client::world::anim {

namespace {

// The first descendant holding an animation player, depth first from the last child.
std::optional<engine::Entity> find_player(const engine::World& world, engine::Entity root) {
    const auto kids = world.children(root);
    std::vector<engine::Entity> stack(kids.begin(), kids.end());
    while (!stack.empty()) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        if (world.has<engine::AnimationPlayer>(e)) return e;
        const auto more = world.children(e);
        stack.insert(stack.end(), more.begin(), more.end());
    }
    return std::nullopt;
}

// Builds the four-clip graph on the found player's entity and records its nodes.
void bind(engine::World& world, AnimCtl& ctl, const AnimClips& clips, engine::Entity player) {
    engine::AnimationGraph graph;
    std::array<std::uint32_t, 4> nodes{};
    // Nodes are collected in slot order, so the slot constants index both the clips and the nodes.
    for (std::size_t i = 0; i < clips.clips.size(); ++i)
        nodes[i] = graph.add_clip(clips.clips[i], 1.0f, graph.root());
    auto& graphs = world.resource_mut<engine::Assets<engine::AnimationGraph>>();
    world.commands().insert(player, engine::AnimationGraphHandle{graphs.add(std::move(graph))});
    ctl.player = player;
    ctl.walk_node = nodes[walk_slot];
    ctl.attack_node = nodes[attack_slot];
    ctl.idle_node = nodes[idle_slot];
    ctl.sit_node = nodes[sit_slot];
}

// One run of the state machine for a bound model.
void drive(AnimCtl& ctl, engine::AnimationPlayer& player, bool seated, bool moving, float t) {
    if (ctl.attack_pending) {
        // Cleared even when there is no attack node, so the request does not linger. An attack
        // arriving during another restarts the clip and moves the end: at t = 10.0 it is held
        // until 10.45.
        ctl.attack_pending = false;
        if (ctl.attack_node) {
            player.stop_all();
            player.start(*ctl.attack_node);
            ctl.attack_end = t + attack_hold_secs;
            ctl.state = state_attack;
        }
    }
    if (ctl.state == state_attack) {
        // Until the hold ends, sitting and walking are ignored. Afterwards state_none differs from
        // every wanted state, so the code below is sure to start a clip.
        if (t < ctl.attack_end) return;
        player.stop_all();
        ctl.state = state_none;
    }
    std::uint8_t wanted = state_idle;
    std::optional<std::uint32_t> node;
    if (seated) {
        wanted = state_sit;
        // Sitting wins over moving, and a missing sit clip falls back to idle, then walk. The
        // caller has checked walk_node, so node is set on every branch.
        node = ctl.sit_node ? ctl.sit_node : ctl.idle_node ? ctl.idle_node : ctl.walk_node;
    } else if (moving) {
        wanted = state_walk;
        node = ctl.walk_node;
    } else {
        node = ctl.idle_node ? ctl.idle_node : ctl.walk_node;
    }
    // Without this test the clip would restart from its beginning on every run.
    if (ctl.state == wanted) return;
    player.stop_all();
    player.start(*node).repeat();
    ctl.state = wanted;
}

} // namespace

std::optional<std::uint32_t> parse_mob_id(std::string_view text) {
    // from_chars accepts no plus sign, so one is removed first: "+17" gives 17, while "+" and
    // "++17" give none.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end rejects "12a"; 4294967296 fails as out of range for 32
    // bits.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void animate_walks(engine::World& world) {
    const float t = world.resource<engine::Time>().elapsed_secs;
    // bind needs this store, so nothing is animated without it.
    if (!world.has_resource<engine::Assets<engine::AnimationGraph>>()) return;
    for (auto [e, ctl, clips, moving, seated] :
         world.query<engine::Entity, AnimCtl, const AnimClips, const entities::Moving,
                     engine::Opt<const entities::Seated>>()) {
        if (!ctl->player) {
            const auto found = find_player(world, e);
            // No player below this entity yet; ctl->player stays empty, so the next run searches
            // again.
            if (!found) continue;
            bind(world, *ctl, clips, *found);
        }
        if (!ctl->walk_node) continue;
        auto* player = world.get_mut<engine::AnimationPlayer>(*ctl->player);
        // The bound entity may have lost its player since, so it is looked up on each run.
        if (!player) continue;
        drive(*ctl, *player, seated && seated->value, moving.moving, t);
    }
}

void trigger_attack_anims(engine::World& world) {
    using shared::proto::TargetType;
    auto& reader = world.local<engine::MessageReader<effects::FxEvent>>();
    for (const effects::FxEvent& ev : reader.read(world)) {
        const auto* attack = std::get_if<effects::FxEvent::Attack>(&ev.value);
        if (!attack) continue;
        std::optional<entities::EntityId> who;
        if (attack->attacker_type == TargetType::Player) {
            who = entities::EntityId{entities::EntityId::Player{attack->attacker_id}};
        } else if (attack->attacker_type == TargetType::Mob) {
            // Mob ids arrive as text but are compared as numbers. A malformed one leaves who
            // empty, and the event is skipped.
            if (auto id = parse_mob_id(attack->attacker_id))
                who = entities::EntityId{entities::EntityId::Mob{*id}};
        }
        if (!who) continue;
        for (auto [id, ctl] : world.query<const entities::EntityId, AnimCtl>()) {
            // A flag, not a count: several attacks before the next animate_walks run show as one.
            // Every entity carrying this identity is marked.
            if (id == *who) ctl->attack_pending = true;
        }
    }
}

} // namespace client::world::anim
