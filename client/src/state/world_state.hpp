#pragma once
// The last world snapshot from the server, and whether one has arrived.

#include "proto/world_snapshot.hpp"

namespace client::state {

struct WorldState {
    shared::proto::WorldSnapshot snapshot;
    bool loaded = false;
};

} // namespace client::state
