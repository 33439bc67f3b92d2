/*
 * Ranks the snapshot's entries by squared ground distance and flags the nearest `cap` of them,
 * carrying each entry's running number through the ranking so the flags match visiting order.
 */
#include "world/entity_cap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace client::world::entity_cap {

std::vector<bool> kept_entries(const shared::proto::WorldSnapshot& snapshot,
                               std::string_view my_key, std::size_t cap) {
    const std::size_t total =
        snapshot.characters.size() + snapshot.mobs.size() + snapshot.npcs.size();
    // Past this check `total` exceeds `cap`, so `nearest` below points at a real element.
    if (total <= cap) return {};

    shared::proto::Vec2 centre{};
    if (const auto* me = snapshot.characters.get(std::string(my_key))) centre = me->position;
    // Squared distance on the ground; a position that is not a number counts as farthest.
    const auto far = [&](const shared::proto::Vec2& p) {
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        const float d = dx * dx + dy * dy;
        // NaN would break the ordering nth_element needs.
        return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
    };
    std::vector<std::pair<float, std::size_t>> order;
    order.reserve(total);
    // -1 sorts before any squared distance, which keeps the own character for any cap above 0.
    for (const auto& [key, c] : snapshot.characters)
        order.emplace_back(key == my_key ? -1.0f : far(c.position), order.size());
    for (const auto& [id, m] : snapshot.mobs)
        order.emplace_back(far(m.position), order.size());
    for (const auto& [key, n] : snapshot.npcs)
        order.emplace_back(far(n.position), order.size());

    const auto nearest = order.begin() + static_cast<std::ptrdiff_t>(cap);
    // A split is enough: with cap 2, distances -1, 9, 4, 25 keep entries 0 and 2. Ties go to the
    // lower number.
    std::nth_element(order.begin(), nearest, order.end());
    std::vector<bool> keep(total, false);
    for (auto it = order.begin(); it != nearest; ++it)
        keep[it->second] = true;
    return keep;
}

} // namespace client::world::entity_cap
