#pragma once
// A readable name on an entity; spawned scene nodes carry their file's node names, and animation
// clips find their targets by the names on the way down from the animation player.
#include <string>

namespace engine {

struct Name {
    std::string value;
    bool operator==(const Name&) const = default;
};

} // namespace engine
