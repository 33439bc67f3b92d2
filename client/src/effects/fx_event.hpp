#pragma once
// A visual combat effect reported by the server: an attack, a heal or an experience gain.

#include "proto/target_type.hpp"
#include "proto/vec2.hpp"

#include <cstdint>
#include <string>
#include <variant>

namespace client::effects {

struct FxEvent {
    struct Attack {
        std::string attacker_id; // character key or mob id in decimal
        shared::proto::Vec2 attacker_pos;
        shared::proto::Vec2 target_pos;
        std::int32_t damage = 0;
        shared::proto::TargetType attacker_type = shared::proto::TargetType::None;
        bool operator==(const Attack&) const = default;
    };
    struct Heal {
        shared::proto::Vec2 pos;
        std::int32_t amount = 0;
        bool operator==(const Heal&) const = default;
    };
    struct Xp {
        shared::proto::Vec2 pos;
        std::int32_t amount = 0;
        bool operator==(const Xp&) const = default;
    };

    std::variant<Attack, Heal, Xp> value;
    bool operator==(const FxEvent&) const = default;
};

} // namespace client::effects
