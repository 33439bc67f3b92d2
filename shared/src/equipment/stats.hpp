#pragma once
// Stats: the derived character values the server reports in ServerMessage::PlayerData
// (stats_for() in equipment/rules.hpp derives them).
#include <cstdint>

namespace shared::equipment {

struct Stats {
    std::int32_t strength = 0;
    std::int32_t vitality = 0;
    std::int32_t armor = 0;       // total armor of the equipped items
    std::int32_t base_damage = 0; // strength plus the main-hand weapon's damage
    std::int32_t bonus_dice = 0;  // main-hand bonus dice plus strength / 5
    std::int32_t max_health = 0;  // 10 per vitality plus the equipped bonus

    bool operator==(const Stats&) const = default;
};

} // namespace shared::equipment
