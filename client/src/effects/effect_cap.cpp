/*
 * Removes surplus arcs and numbers by listing the live ones with their remaining time and
 * despawning those with the least. The two kinds are counted separately, each against its own cap,
 * but share one vector. `newest_events` limits the intake beforehand: `spawn_fx` reads its events
 * through it.
 */
#include "effects/effect_cap.hpp"

#include "bounds/excess_log.hpp"
#include "effects/mod.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/components.hpp"
#include "engine/render/material.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace client::effects {
namespace {

// The `live.size() - cap` entries with the least time left, moved to the front of `live`;
// how many they are.
std::size_t oldest(std::vector<std::pair<float, engine::Entity>>& live, std::size_t cap) {
    if (live.size() <= cap) return 0;
    const auto cut = live.begin() + static_cast<std::ptrdiff_t>(live.size() - cap);
    // A partial ordering is enough, as the surplus entries may come in any order. With 260 live
    // and a cap of 256, `cut` is at index 4 and the four shortest-lived end up before it.
    std::nth_element(live.begin(), cut, live.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return live.size() - cap;
}

} // namespace

// The result is a view into `events`, not a copy. Of 300 events the first 44 are skipped.
std::span<const FxEvent> newest_events(std::span<const FxEvent> events) {
    return events.size() > max_live_numbers ? events.last(max_live_numbers) : events;
}

void cap_live_effects(engine::World& world) {
    engine::Commands& cmd = world.commands();
    std::vector<std::pair<float, engine::Entity>> live;
    for (auto [e, swing] : world.query<engine::Entity, const SwordSwing>())
        live.emplace_back(swing.remaining, e);
    const std::size_t swings = oldest(live, max_live_swings);
    auto* materials = world.try_resource_mut<engine::Assets<engine::StandardMaterial>>();
    for (std::size_t i = 0; i < swings; ++i) {
        // An arc owns its material: it goes with the arc.
        const auto* mat = world.get<engine::MeshMaterial3d>(live[i].second);
        if (materials && mat) materials->remove(mat->handle);
        cmd.despawn_recursive(live[i].second);
    }
    // Without this the arcs would be counted, and despawned, among the numbers.
    live.clear();
    for (auto [e, number] : world.query<engine::Entity, const FloatingNumber>())
        live.emplace_back(number.remaining, e);
    const std::size_t numbers = oldest(live, max_live_numbers);
    for (std::size_t i = 0; i < numbers; ++i)
        cmd.despawn_recursive(live[i].second);
    if (swings + numbers > 0)
        bounds::log_excess(world, bounds::Excess::Effects,
                           "more combat effects than the cap: the oldest were removed");
}

} // namespace client::effects
