#pragma once
// How many world entities one snapshot may make.
//
// What: `kept_entries` picks which entries of a snapshot get a world entity when the snapshot
// holds more than `max_world_entities`: the nearest to the own character (to the island's
// origin while the own character is missing), the own character always among them. Entries
// are numbered in the order sync_entities visits them: characters, then mobs, then NPCs.
// Not: spawning or despawning; sync_entities does that, skipping the entries not kept (their
// entities go like those of entries that left the snapshot).

#include "proto/world_snapshot.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace client::world::entity_cap {

// Most world entities made from one snapshot. A real server's snapshot holds its whole world;
// the busiest one the game is built for has 500 characters, 500 mobs and 20 vendors, and all of
// them are shown. Each entity is a skinned, animated model with a name label, drawn twice a
// frame (sun shadow and colour): headless that is about 30 KB each, on a software rasteriser at
// 1920x1080 about 0.3 MB of driver memory and 0.5 ms of the main thread per entity and frame
// (a full crowd there peaks near 600 MB at 2 frames a second).
inline constexpr std::size_t max_world_entities = 1024;

// One flag per entry (true: give it an entity); empty when every entry fits under `cap`.
std::vector<bool> kept_entries(const shared::proto::WorldSnapshot& snapshot,
                               std::string_view my_key, std::size_t cap = max_world_entities);

} // namespace client::world::entity_cap
