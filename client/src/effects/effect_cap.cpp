#include "effects/effect_cap.hpp"

#include "bounds/excess_log.hpp"
#include "effects/mod.hpp"
#include "engine/ecs/entity.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace client::effects {
namespace {

// Despawns the `live.size() - cap` entries with the least time left; true when any went.
bool despawn_oldest(engine::World& world, std::vector<std::pair<float, engine::Entity>>& live,
                    std::size_t cap) {
    if (live.size() <= cap) return false;
    const auto cut = live.begin() + static_cast<std::ptrdiff_t>(live.size() - cap);
    std::nth_element(live.begin(), cut, live.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = live.begin(); it != cut; ++it)
        world.commands().despawn_recursive(it->second);
    return true;
}

} // namespace

std::span<const FxEvent> newest_events(std::span<const FxEvent> events) {
    return events.size() > max_live_numbers ? events.last(max_live_numbers) : events;
}

void cap_live_effects(engine::World& world) {
    std::vector<std::pair<float, engine::Entity>> live;
    for (auto [e, swing] : world.query<engine::Entity, const SwordSwing>())
        live.emplace_back(swing.remaining, e);
    bool cut = despawn_oldest(world, live, max_live_swings);
    live.clear();
    for (auto [e, number] : world.query<engine::Entity, const FloatingNumber>())
        live.emplace_back(number.remaining, e);
    cut = despawn_oldest(world, live, max_live_numbers) || cut;
    if (cut)
        bounds::log_excess(world, bounds::Excess::Effects,
                           "more combat effects than the cap: the oldest were removed");
}

} // namespace client::effects
