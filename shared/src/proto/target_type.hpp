#pragma once
// TargetType: what kind of entity an id names in targeting and combat messages.
#include <cstdint>

namespace shared::proto {

enum class TargetType : std::uint8_t {
    Player = 0, // a character, named by its key
    Mob = 1,    // a mob, named by its id in decimal digits
    Npc = 2,    // an NPC, named by its text id
    None = 3,   // nothing selected
};

} // namespace shared::proto
