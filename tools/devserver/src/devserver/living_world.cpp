#include "devserver/living_world.hpp"

#include "map/island.hpp"
#include "proto/mob_kind.hpp"
#include "rng/wyrand.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace devserver {

namespace {

using shared::proto::MobKind;
using shared::proto::ServerMessage;
using shared::proto::TargetType;
using shared::proto::Vec2;

constexpr const char* kind_names[] = {"Skeleton", "Goblin", "Orc", "Ghoul"};

// True when the ground at p is not water.
bool on_land(Vec2 p) {
    return shared::map::tile_kind(static_cast<std::int32_t>(std::floor(p.x)),
                                  static_cast<std::int32_t>(std::floor(p.y))) !=
           shared::map::TileKind::Water;
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Yaw that faces along (dx, dz).
float facing_along(float dx, float dz) {
    return std::atan2(dx, dz);
}

} // namespace

LivingWorld::LivingWorld(shared::proto::CharacterSnapshot me, std::uint64_t seed)
    : me_key_(me.key), rng_(seed) {
    const Vec2 start = me.position;
    world_.characters.insert_or_assign(me_key_, std::move(me));
    std::uint32_t id = 1;
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        for (int i = 0; i < 3; ++i, ++id) {
            // Spread round the start, 4 to 9 units away, on land where there is some.
            Vec2 home = start;
            for (int tries = 0; tries < 16; ++tries) {
                const float angle = static_cast<float>(id) * 0.52f + draw(0.0f, 6.28f);
                const float radius = draw(4.0f, 9.0f);
                home = {start.x + radius * std::cos(angle), start.y + radius * std::sin(angle)};
                if (on_land(home)) break;
            }
            shared::proto::MobSnapshot mob;
            mob.id = id;
            mob.kind = static_cast<MobKind>(kind);
            mob.name = kind_names[kind];
            mob.position = home;
            mob.health = 30 + 10 * kind;
            mob.max_health = mob.health;
            world_.mobs.insert_or_assign(id, mob);
            homes_.push_back(Home{home, home, draw(0.5f, 2.0f)});
        }
    }
    shared::proto::NpcSnapshot vendor;
    vendor.id = vendor_key;
    vendor.name = "Vendor";
    vendor.level = 1;
    vendor.position = {start.x + 2.5f, start.y - 2.5f};
    vendor.facing = facing_along(-1.0f, 1.0f);
    vendor.stock = {{"Bread", "GoldCoin", 2},
                    {"Sword_Wood_01", "GoldCoin", 10},
                    {"Helmet_Copper_01", "GoldCoin", 15},
                    {"Boots_Copper_01", "GoldCoin", 12}};
    world_.npcs.insert_or_assign(vendor_key, vendor);
}

shared::proto::CharacterSnapshot& LivingWorld::me() {
    return world_.characters[me_key_];
}

float LivingWorld::draw(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(shared::rng::wyrand_bounded(rng_, 1000)) / 1000.0f;
}

void LivingWorld::apply(const shared::proto::ClientMessage& request) {
    using shared::proto::ClientMessage;
    if (const auto* move = std::get_if<ClientMessage::Move>(&request.value)) {
        direction_ = move->direction;
    } else if (const auto* target = std::get_if<ClientMessage::SetTarget>(&request.value)) {
        target_type_ = target->target_type;
        target_id_ = target->target_id;
        swing_timer_ = 0.0f;
    }
}

void LivingWorld::wander(shared::proto::MobSnapshot& mob, Home& home, float dt) {
    const float left = distance(mob.position, home.goal);
    if (left < 0.05f) {
        home.rest -= dt;
        if (home.rest <= 0.0f) {
            const Vec2 goal{home.home.x + draw(-2.5f, 2.5f), home.home.y + draw(-2.5f, 2.5f)};
            home.goal = on_land(goal) ? goal : home.home;
            home.rest = draw(1.0f, 3.0f);
        }
        return;
    }
    const float step = std::min(left, 1.0f * dt);
    const float dx = (home.goal.x - mob.position.x) / left;
    const float dz = (home.goal.y - mob.position.y) / left;
    mob.position.x += dx * step;
    mob.position.y += dz * step;
    mob.facing = facing_along(dx, dz);
}

void LivingWorld::fight(std::vector<ServerMessage>& out, float dt) {
    if (target_type_ != TargetType::Mob) return;
    std::uint32_t id = 0;
    const char* end = target_id_.data() + target_id_.size();
    if (std::from_chars(target_id_.data(), end, id).ptr != end) return;
    auto it = world_.mobs.find(id);
    if (it == world_.mobs.end()) return;
    auto& mob = it->second;
    auto& player = me();
    if (distance(mob.position, player.position) > fight_range) return;
    swing_timer_ -= dt;
    if (swing_timer_ > 0.0f) return;
    swing_timer_ = 1.0f;
    ++swings_;

    const std::int32_t dealt = 3 + static_cast<std::int32_t>(shared::rng::wyrand_bounded(rng_, 6));
    out.push_back(
        {ServerMessage::Attack{TargetType::Player, me_key_, TargetType::Mob, std::to_string(id),
                               dealt, "Sword_Wood_01", player.position, mob.position}});
    mob.health -= dealt;
    if (mob.health <= 0) {
        const std::int32_t xp = 10 + 5 * static_cast<std::int32_t>(mob.kind);
        player.xp += xp;
        out.push_back({ServerMessage::Xp{xp, mob.position}});
        mob.health = mob.max_health;
        mob.position = homes_[id - 1].home;
        homes_[id - 1].goal = mob.position;
        return;
    }
    const std::int32_t taken = shared::proto::damage(mob.kind, rng_);
    out.push_back({ServerMessage::Attack{TargetType::Mob, std::to_string(id), TargetType::Player,
                                         me_key_, taken, "", mob.position, player.position}});
    player.health = std::max(1, player.health - taken);
    if (swings_ % 3 == 0) {
        const std::int32_t healed = std::min(8, player.max_health - player.health);
        player.health += healed;
        out.push_back({ServerMessage::Heal{TargetType::Player, me_key_, healed, player.position}});
    }
}

std::vector<ServerMessage> LivingWorld::tick(float dt) {
    std::vector<ServerMessage> out;
    auto& player = me();
    if (direction_.x != 0.0f || direction_.y != 0.0f) {
        player.position.x += direction_.x * player_speed * dt;
        player.position.y += direction_.y * player_speed * dt;
        player.direction = direction_;
        player.facing = facing_along(direction_.x, direction_.y);
    }
    for (auto& [id, mob] : world_.mobs) {
        const bool fighting = target_type_ == TargetType::Mob && target_id_ == std::to_string(id);
        if (!fighting) wander(mob, homes_[id - 1], dt);
    }
    fight(out, dt);
    out.push_back({ServerMessage::WorldState{world_}});
    return out;
}

} // namespace devserver
