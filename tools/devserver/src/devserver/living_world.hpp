#pragma once
// A small living world around one selected character, for tests and local play.
//
// What: the player moves with its last Move direction; three mobs of each kind wander on land
// near their homes around the player's start; one vendor NPC stands by with offers from the item
// catalogue. While the player targets a mob close by, the two trade blows once a second
// (Attack events), the player is healed now and then (Heal) and a slain mob gives experience
// (Xp) and comes back at its home. Deterministic: one wyrand state with a fixed seed.
// Not: accounts, inventory, loot or other players.
// Use: one per connection in the world; `apply` each request, `tick` on the server's loop
// and send what it returns.

#include "proto/message.hpp"

#include <cstdint>
#include <vector>

namespace devserver {

// The vendor's key in the snapshot.
inline constexpr const char* vendor_key = "vendor_1";
// Player walking speed, units per second.
inline constexpr float player_speed = 4.0f;
// Farthest a targeted mob may be for a fight.
inline constexpr float fight_range = 3.0f;

class LivingWorld {
public:
    // The world around `me` at its snapshot position.
    explicit LivingWorld(shared::proto::CharacterSnapshot me, std::uint64_t seed = 0x5eedu);

    // Takes a Move direction or a SetTarget; other requests change nothing.
    void apply(const shared::proto::ClientMessage& request);
    // Advances `dt` seconds; returns the events of the step, then the new snapshot.
    std::vector<shared::proto::ServerMessage> tick(float dt);
    const shared::proto::WorldSnapshot& snapshot() const { return world_; }

private:
    struct Home {
        shared::proto::Vec2 home;
        shared::proto::Vec2 goal;
        float rest = 0.0f; // seconds until the next wander goal
    };

    shared::proto::CharacterSnapshot& me();
    void wander(shared::proto::MobSnapshot& mob, Home& home, float dt);
    void fight(std::vector<shared::proto::ServerMessage>& out, float dt);
    float draw(float lo, float hi);

    std::string me_key_;
    shared::proto::WorldSnapshot world_;
    std::vector<Home> homes_; // by mob id - 1
    shared::proto::Vec2 direction_;
    shared::proto::TargetType target_type_ = shared::proto::TargetType::None;
    std::string target_id_;
    float swing_timer_ = 0.0f;
    int swings_ = 0;
    std::uint64_t rng_;
};

} // namespace devserver
