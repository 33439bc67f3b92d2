/*
 * Simulates a small world of heroes, mobs and one vendor. Requests go through apply, which changes
 * item data at once but only notes a direction or target; tick then moves time on, walking and
 * feeding heroes, moving or reviving mobs, settling fights and taking a snapshot for each hero.
 * Nothing is sent here: methods append messages to an Outbox, addressed to a hero's key or, for
 * attacks and heals, to an empty one. A hero holds both the data that leave hands back and a
 * snapshot entry shown to clients, and the two must be kept in step. All random choices draw from
 * one generator, so an added draw shifts every later one.
 */
#include "devserver/living_world.hpp"

#include "devserver/item_rules.hpp"
#include "devserver/overload.hpp"
#include "devserver/player_text.hpp"
#include "equipment/rules.hpp"
#include "items/catalogue.hpp"
#include "map/island.hpp"
#include "proto/mob_kind.hpp"
#include "rng/wyrand.hpp"
#include "ui/hud/admin.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace devserver {

namespace {

using shared::proto::ClientMessage;
using shared::proto::MobKind;
using shared::proto::ServerMessage;
using shared::proto::TargetType;
using shared::proto::Vec2;

// True when the ground at p is not water.
bool on_land(Vec2 p) {
    // Floored, not just cast, because a cast rounds towards zero: x = -0.5 lies in tile -1, but a
    // cast would give 0.
    return shared::map::tile_kind(static_cast<std::int32_t>(std::floor(p.x)),
                                  static_cast<std::int32_t>(std::floor(p.y))) !=
           shared::map::TileKind::Water;
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Yaw that faces along (dx, dz).
float facing_along(float dx, float dz) {
    // The x part comes first, so yaw 0 faces along +z and (1, 0) gives about 1.57.
    return std::atan2(dx, dz);
}

// A direction a client may ask for: finite and at most unit length; anything else stands still.
Vec2 sane_direction(Vec2 d) {
    // A NaN would pass the length test below and then spoil the hero's position for good.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return {};
    const float len = std::hypot(d.x, d.y);
    // (3, 4) has length 5 and becomes (0.6, 0.8). Shorter directions are kept, so a client can
    // walk slowly.
    if (len > 1.0f) return {d.x / len, d.y / len};
    return d;
}

// The id text parsed as a mob id, as the client writes it; none for anything else.
std::optional<std::uint32_t> mob_id(std::string_view text) {
    std::uint32_t id = 0;
    const char* end = text.data() + text.size();
    // The whole text must be digits: "12a" stops before the end and gives none. A number too large
    // for 32 bits leaves the id at 0, which living_mob turns down.
    if (text.empty() || std::from_chars(text.data(), end, id).ptr != end) return std::nullopt;
    return id;
}

// The catalogue name of a loot item. The loot table names the coin as the mob catalogue shows
// it, "Gold Coin"; the inventory knows it without the blank.
std::string loot_item(std::string_view item) {
    if (shared::items::item_by_name(item)) return std::string(item);
    std::string joined(item);
    std::erase(joined, ' ');
    return joined;
}

std::string refused(const std::string& why) {
    return "refused: " + why;
}

} // namespace

LivingWorld::LivingWorld(std::uint64_t seed) : rng_(seed) {
    // In the order of the MobKind values 0 to 3, since the loop uses one number both as index and
    // as kind.
    static constexpr const char* kind_names[] = {"Skeleton", "Goblin", "Orc", "Ghoul"};
    // Ids run from 1 to 12 in the order of mobs_, so mob n sits at index n - 1. living_mob relies
    // on this, so mobs must not be removed or reordered.
    std::uint32_t id = 1;
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        for (int i = 0; i < 3; ++i, ++id) {
            // Spread round the start, 4 to 9 units away, on land where there is some.
            Vec2 home = start_position;
            for (int tries = 0; tries < 16; ++tries) {
                const float angle = static_cast<float>(id) * 0.52f + draw(0.0f, 6.28f);
                const float radius = draw(4.0f, 9.0f);
                home = {start_position.x + radius * std::cos(angle),
                        start_position.y + radius * std::sin(angle)};
                // If all 16 tries end in water, the last one is kept.
                if (on_land(home)) break;
            }
            Mob mob;
            mob.snap.id = id;
            mob.snap.kind = static_cast<MobKind>(kind);
            mob.snap.name = kind_names[kind];
            mob.snap.position = home;
            mob.snap.max_health = client::ui::hud::admin::mob_info(mob.snap.kind).health;
            mob.snap.health = mob.snap.max_health;
            mob.home = home;
            // The goal starts at home, so each mob first rests there, for a random time that keeps
            // them from all setting off together.
            mob.goal = home;
            mob.rest = draw(0.5f, 2.0f);
            mobs_.push_back(mob);
        }
    }
    vendor_.id = vendor_key;
    vendor_.name = vendor_name;
    vendor_.level = 1;
    vendor_.position = vendor_position;
    vendor_.facing = facing_along(-1.0f, 1.0f);
    // Each entry is an item, the item it is paid with and the price of one: five Bread cost 10
    // GoldCoin.
    vendor_.stock = {{"Bread", "GoldCoin", 2},
                     {"Sword_Wood_01", "GoldCoin", 10},
                     {"Helmet_Copper_01", "GoldCoin", 15},
                     {"Boots_Copper_01", "GoldCoin", 12}};
}

float LivingWorld::draw(float lo, float hi) {
    // Moves in thousandths of the range and never reaches hi: for 4 to 9, a draw of 500 gives 6.5
    // and the highest, 999, gives 8.995.
    return lo + (hi - lo) * static_cast<float>(shared::rng::wyrand_bounded(rng_, 1000)) / 1000.0f;
}

LivingWorld::Hero* LivingWorld::hero(std::string_view key) {
    const auto it = heroes_.find(key);
    return it == heroes_.end() ? nullptr : &it->second;
}

LivingWorld::Mob* LivingWorld::living_mob(std::string_view text) {
    const auto id = mob_id(text);
    // Id 0 must be refused before the index below, where 0 - 1 would wrap round.
    if (!id || *id == 0 || *id > mobs_.size()) return nullptr;
    Mob& mob = mobs_[*id - 1];
    // A mob that is down counts as absent, so it can be neither targeted nor hit until it is back.
    return mob.down > 0.0f ? nullptr : &mob;
}

const CharacterData* LivingWorld::data_of(std::string_view key) const {
    const auto it = heroes_.find(key);
    return it == heroes_.end() ? nullptr : &it->second.data;
}

Outbox LivingWorld::join(const Identity& who, CharacterData data) {
    Hero h;
    h.snap.key = who.key;
    h.snap.account = who.account;
    h.snap.name = who.name;
    h.snap.class_ = who.class_;
    h.snap.level = data.level;
    h.snap.xp = data.xp;
    h.snap.position = start_position;
    // Read from data before it is moved into the hero below. Everyone joins at full health, as
    // health is not part of what is stored.
    h.snap.max_health = stats_of(data).max_health;
    h.snap.health = h.snap.max_health;
    h.data = std::move(data);
    // Joining again with the same key replaces the earlier hero, with its target, buff and
    // notices. The hero is placed before the snapshot is taken, so the newcomer is in it.
    auto& placed = heroes_.insert_or_assign(who.key, std::move(h)).first->second;
    Outbox out;
    player_data(placed, out);
    out.push_back({who.key, {ServerMessage::WorldState{snapshot_for(who.key)}}});
    return out;
}

std::optional<CharacterData> LivingWorld::leave(std::string_view key) {
    const auto it = heroes_.find(key);
    if (it == heroes_.end()) return std::nullopt;
    // Moved out before the entry is erased. Position, health and buff go with the hero; only the
    // character data is handed back.
    CharacterData data = std::move(it->second.data);
    heroes_.erase(it);
    return data;
}

void LivingWorld::player_data(const Hero& h, Outbox& out) const {
    out.push_back(
        {h.snap.key,
         {ServerMessage::PlayerData{h.data.inventory, h.data.equipment, stats_of(h.data)}}});
}

void LivingWorld::notice(Hero& h, std::string text, double now) {
    // Takes its number from the same counter as the shared chat, which lets snapshot_for merge the
    // two in order.
    h.notices.push_back(
        {next_seq_++, {server_sender, std::move(text), static_cast<std::int64_t>(now)}});
    while (h.notices.size() > chat_lines_kept)
        h.notices.pop_front();
}

// Returns a verdict in words: applied, unchanged, ignored or refused, the last two with a reason.
// Of the requests, only those passed on to item_request write to out.
std::string LivingWorld::apply(std::string_view key, const ClientMessage& request, double now,
                               Outbox& out) {
    Hero* h = hero(key);
    if (!h) return "ignored: not in the world";
    return std::visit(
        Overload{
            [&](const ClientMessage::Move& m) -> std::string {
                // Only stored; walk uses it in every tick until another Move replaces it, and a
                // zero direction stops the hero.
                h->direction = sane_direction(m.direction);
                return "applied";
            },
            [&](const ClientMessage::SetTarget& m) -> std::string {
                const bool found =
                    (m.target_type == TargetType::None && m.target_id.empty()) ||
                    (m.target_type == TargetType::Mob && living_mob(m.target_id)) ||
                    (m.target_type == TargetType::Player && heroes_.count(m.target_id)) ||
                    (m.target_type == TargetType::Npc && m.target_id == vendor_.id);
                h->swing_timer = 0.0f;
                if (!found) {
                    // A target that cannot be found also drops the one held before.
                    h->target_type = TargetType::None;
                    h->target_id.clear();
                    return "ignored: no such target";
                }
                h->target_type = m.target_type;
                h->target_id = m.target_id;
                return "applied";
            },
            [&](const ClientMessage::Chat& m) -> std::string {
                auto line = chat_line(m.text);
                if (!line) return "ignored: nothing to say";
                // Not put in the outbox: chat reaches the clients as part of their next snapshots.
                chat_.push_back({next_seq_++,
                                 {h->snap.name, std::move(*line), static_cast<std::int64_t>(now)}});
                while (chat_.size() > chat_lines_kept)
                    chat_.pop_front();
                return "applied";
            },
            [&](const auto&) -> std::string { return item_request(*h, request, now, out); },
        },
        request.value);
}

std::string LivingWorld::item_request(Hero& h, const ClientMessage& request, double now,
                                      Outbox& out) {
    CharacterData& c = h.data;
    // Set even when the purchase is refused before buy_item is reached, because the refusal
    // message depends on it.
    bool buying = false;
    const ItemOutcome outcome =
        std::visit(Overload{
                       [&](const ClientMessage::InventoryMove& m) {
                           return inventory_move(c, m.from_slot, m.to_slot, m.amount);
                       },
                       [&](const ClientMessage::EquipItem& m) {
                           return equip_item(c, m.slot, m.equipment_slot);
                       },
                       [&](const ClientMessage::UnequipItem& m) { return unequip_item(c, m.slot); },
                       [&](const ClientMessage::MoveEquipment& m) {
                           return move_equipment(c, m.from_slot, m.to_slot);
                       },
                       [&](const ClientMessage::UseItem& m) { return use_item(c, m.slot); },
                       [&](const ClientMessage::BuyItem& m) {
                           buying = true;
                           if (m.npc_id != vendor_.id)
                               return ItemOutcome::refused("No such vendor");
                           if (distance(h.snap.position, vendor_.position) > vendor_range)
                               return ItemOutcome::refused("Too far from " + vendor_.name);
                           return buy_item(c, vendor_, m.item_name, m.amount);
                       },
                       [&](const auto&) { return ItemOutcome::refused(""); },
                   },
                   request.value);

    switch (outcome.kind) {
    case ItemOutcome::Kind::Unchanged:
        return "unchanged";
    case ItemOutcome::Kind::Refused:
        // Only the catch-all above refuses without a reason, so an empty one marks a request that
        // is no item request.
        if (outcome.reason.empty()) return "ignored: not a request in the world";
        // The client adds a refused purchase to its log itself; other refusals come as a chat
        // line. Either way the line stays in this character's snapshots.
        if (buying) {
            out.push_back({h.snap.key, {ServerMessage::BuyItemFail{outcome.reason}}});
        } else {
            out.push_back({h.snap.key,
                           {ServerMessage::Chat{server_sender, outcome.reason,
                                                static_cast<std::int64_t>(now)}}});
        }
        notice(h, outcome.reason, now);
        return refused(outcome.reason);
    case ItemOutcome::Kind::Applied:
        break;
    }
    if (outcome.buff == food_buff) {
        // Eating again starts the time afresh from now and does not add to what was left. The
        // timer is reset as well, so the first heal comes a full second later.
        h.snap.food_buff_end = now + food_buff_secs;
        h.heal_timer = 0.0f;
    }
    // Equipment may change the maximum health; health never stands above it.
    h.snap.max_health = stats_of(c).max_health;
    h.snap.health = std::min(h.snap.health, h.snap.max_health);
    player_data(h, out);
    return "applied";
}

void LivingWorld::walk(Hero& h, float dt) {
    const Vec2 d = h.direction;
    // A hero that stands still keeps the facing of its last step.
    if (d.x == 0.0f && d.y == 0.0f) return;
    const Vec2 next{h.snap.position.x + d.x * player_speed * dt,
                    h.snap.position.y + d.y * player_speed * dt};
    h.snap.direction = d;
    h.snap.facing = facing_along(d.x, d.y);
    // Water blocks the step but not the turn: facing and direction are already set. Only the end
    // point is tested, and a blocked step is dropped whole, without sliding along the shore.
    if (on_land(next)) h.snap.position = next;
}

void LivingWorld::feed(Hero& h, float dt, double now, Outbox& out) {
    if (!h.snap.food_buff_end) return;
    if (now >= *h.snap.food_buff_end) {
        h.snap.food_buff_end.reset();
        return;
    }
    // One heal a second, of the buff's rate.
    h.heal_timer += dt;
    if (h.heal_timer < 1.0f) return;
    // Subtracting 1 keeps the rest: a timer at 1.02 goes on from 0.02, so uneven ticks do not slow
    // the rate.
    h.heal_timer -= 1.0f;
    // Never more than is missing: at 98 of 100 health, at most 2. At full health no message is
    // sent, though the second is still used up.
    const std::int32_t healed = std::min(food_heal_per_sec, h.snap.max_health - h.snap.health);
    if (healed <= 0) return;
    h.snap.health += healed;
    out.push_back(
        {"", {ServerMessage::Heal{TargetType::Player, h.snap.key, healed, h.snap.position}}});
}

void LivingWorld::wander(Mob& mob, float dt) {
    const float left = distance(mob.snap.position, mob.goal);
    if (left < 0.05f) {
        mob.rest -= dt;
        if (mob.rest <= 0.0f) {
            // Picked around home, not around where the mob stands, so repeated walks never carry
            // it further than 2.5 units away on either axis.
            const Vec2 goal{mob.home.x + draw(-2.5f, 2.5f), mob.home.y + draw(-2.5f, 2.5f)};
            mob.goal = on_land(goal) ? goal : mob.home;
            mob.rest = draw(1.0f, 3.0f);
        }
        return;
    }
    // One unit a second, cut to the way left so that the mob cannot overshoot: with 0.3 left and a
    // dt of 0.5 it moves 0.3.
    const float step = std::min(left, 1.0f * dt);
    // The distance left is at least 0.05 here, so this never divides by zero.
    const float dx = (mob.goal.x - mob.snap.position.x) / left;
    const float dz = (mob.goal.y - mob.snap.position.y) / left;
    mob.snap.position.x += dx * step;
    mob.snap.position.y += dz * step;
    mob.snap.facing = facing_along(dx, dz);
}

void LivingWorld::fight(Hero& h, float dt, double now, Outbox& out) {
    if (h.target_type != TargetType::Mob) return;
    Mob* mob = living_mob(h.target_id);
    // Out of range the target is kept and the swing timer stands still, so the fight goes on when
    // the two are close again.
    if (!mob || distance(mob->snap.position, h.snap.position) > fight_range) return;
    h.swing_timer -= dt;
    if (h.swing_timer > 0.0f) return;
    h.swing_timer = 1.0f;
    h.snap.food_buff_end.reset(); // the buff stops on combat

    const auto stats = stats_of(h.data);
    std::int32_t dealt = stats.base_damage;
    // Each die adds 1 to 4, so a base of 5 with two dice deals 7 to 13. The clamp bounds the loop
    // whatever the stats say.
    for (std::int32_t die = 0; die < std::clamp(stats.bonus_dice, 0, 100); ++die)
        dealt += 1 + static_cast<std::int32_t>(shared::rng::wyrand_bounded(rng_, 4));
    dealt = std::max(1, dealt);
    const std::string id = std::to_string(mob->snap.id);
    out.push_back({"",
                   {ServerMessage::Attack{
                       TargetType::Player, h.snap.key, TargetType::Mob, id, dealt,
                       std::string(shared::equipment::main_hand_weapon_image(h.data.equipment)),
                       h.snap.position, mob->snap.position}}});
    mob->snap.health -= dealt;
    if (mob->snap.health <= 0) {
        // A slain mob does not strike back, and slay has already dropped the hero's target.
        slay(h, *mob, now, out);
        return;
    }

    // Armor cannot stop a blow entirely: a roll of 5 against armor 8 still takes 1.
    const std::int32_t taken =
        std::max(1, shared::proto::damage(mob->snap.kind, rng_) - stats.armor);
    out.push_back({"",
                   {ServerMessage::Attack{TargetType::Mob, id, TargetType::Player, h.snap.key,
                                          taken, "", mob->snap.position, h.snap.position}}});
    h.snap.health -= taken;
    if (h.snap.health > 0) return;
    // Defeated: back at the start, whole again.
    h.snap.health = h.snap.max_health;
    h.snap.position = start_position;
    // Cleared so that the hero does not walk off from the start by an old request. Dropping the
    // target lets the mob wander again, with the health it has left. Items and experience are not
    // touched.
    h.direction = {};
    h.target_type = TargetType::None;
    h.target_id.clear();
    notice(h, "You were defeated", now);
}

void LivingWorld::slay(Hero& h, Mob& mob, double now, Outbox& out) {
    mob.snap.health = 0;
    // A time above 0 marks the mob as down: it leaves the snapshots and cannot be targeted until
    // tick has counted it out.
    mob.down = mob_respawn_secs;
    const std::string id = std::to_string(mob.snap.id);
    // Every hero fighting this mob lets go, not just the one who slew it; a target left behind
    // would start the fight again when the mob returns.
    for (auto& [key, other] : heroes_) {
        if (other.target_type == TargetType::Mob && other.target_id == id) {
            other.target_type = TargetType::None;
            other.target_id.clear();
        }
    }
    const std::int32_t xp = client::ui::hud::admin::mob_info(mob.snap.kind).experience;
    out.push_back({h.snap.key, {ServerMessage::Xp{xp, mob.snap.position}}});
    gain_xp(h, xp);
    for (const auto& entry : shared::proto::loot(mob.snap.kind)) {
        // Scales 32 random bits to a fraction from 0 up; an entry drops when the roll is below its
        // chance, so 0.25 drops about one time in four.
        const float roll = static_cast<float>(shared::rng::wyrand_u32(rng_)) / 4294967296.0f;
        if (roll >= entry.chance || entry.max < entry.min) continue;
        // Counted in 64 bits, so a wide range cannot overflow. For 2 to 5 the span is 4, and a
        // draw of 0 to 3 is added to 2.
        const auto span = static_cast<std::uint32_t>(std::int64_t{entry.max} - entry.min + 1);
        const std::int32_t amount =
            entry.min + static_cast<std::int32_t>(shared::rng::wyrand_bounded(rng_, span));
        if (h.data.inventory.add_item(loot_item(entry.item), amount))
            notice(h, "No room for the loot", now);
    }
    // Sent once after experience and loot, and also when nothing dropped, because a new level
    // changes the stats.
    player_data(h, out);
}

void LivingWorld::gain_xp(Hero& h, std::int32_t xp) {
    CharacterData& c = h.data;
    c.xp += xp;
    // One kill can give several levels. If the next two took 100 and 150, 270 points would give
    // both and leave 20. The cost is taken off before the level rises, since it depends on the
    // level.
    while (c.xp >= xp_to_next(c.level)) {
        c.xp -= xp_to_next(c.level);
        ++c.level;
        ++c.strength;
        ++c.vitality;
        h.snap.max_health = stats_of(c).max_health;
        // Each new level also heals fully.
        h.snap.health = h.snap.max_health;
    }
    // The snapshot entry has its own copies, which would show old values if they were not set
    // here.
    h.snap.level = c.level;
    h.snap.xp = c.xp;
}

Outbox LivingWorld::tick(float dt, double now) {
    Outbox out;
    // Heroes move first and mobs next, so the fights below measure distances between positions of
    // this same tick.
    for (auto& [key, h] : heroes_) {
        walk(h, dt);
        feed(h, dt, now, out);
    }
    for (Mob& mob : mobs_) {
        if (mob.down > 0.0f) {
            mob.down -= dt;
            if (mob.down > 0.0f) continue;
            mob.down = 0.0f;
            mob.snap.health = mob.snap.max_health;
            mob.snap.position = mob.home;
            mob.goal = mob.home;
            // A mob that has just come back waits for the next tick before it wanders.
            continue;
        }
        const std::string id = std::to_string(mob.snap.id);
        // Being targeted is enough, at any distance: the mob stands still, so the hero can reach
        // it.
        const bool fought = std::any_of(heroes_.begin(), heroes_.end(), [&](const auto& kv) {
            return kv.second.target_type == TargetType::Mob && kv.second.target_id == id;
        });
        if (!fought) wander(mob, dt);
    }
    for (auto& [key, h] : heroes_)
        fight(h, dt, now, out);
    // A loop of its own, because every snapshot shows all heroes and mobs and so must wait until
    // the last fight is settled.
    for (const auto& [key, h] : heroes_)
        out.push_back({key, {ServerMessage::WorldState{snapshot_for(key)}}});
    return out;
}

shared::proto::WorldSnapshot LivingWorld::snapshot_for(std::string_view key) const {
    shared::proto::WorldSnapshot s;
    s.characters.reserve(heroes_.size());
    for (const auto& [k, h] : heroes_)
        s.characters.append(k) = h.snap;
    for (const Mob& mob : mobs_) {
        // Leaving out mobs that are down is how they vanish for the client.
        if (mob.down <= 0.0f) s.mobs.append(mob.snap.id) = mob.snap;
    }
    s.npcs.append(vendor_.id) = vendor_;
    s.characters.normalize();
    s.mobs.normalize();
    s.npcs.normalize();

    // The shared lines and this character's own server lines, in the order they were said.
    std::vector<const Line*> lines;
    // Pointers are enough, since neither list changes before the entries are copied below.
    for (const Line& l : chat_)
        lines.push_back(&l);
    // A key that is not in the world still gets a snapshot, with the shared lines only.
    if (const auto it = heroes_.find(key); it != heroes_.end()) {
        for (const Line& l : it->second.notices)
            lines.push_back(&l);
    }
    std::sort(lines.begin(), lines.end(),
              [](const Line* a, const Line* b) { return a->seq < b->seq; });
    // The two lists are each held to the limit, but together can be twice as long, so the oldest
    // are skipped. With a limit of 50, 50 shared and 10 own lines would skip 10.
    const std::size_t skip = lines.size() > chat_lines_kept ? lines.size() - chat_lines_kept : 0;
    for (std::size_t i = skip; i < lines.size(); ++i)
        s.chat_log.push_back(lines[i]->entry);
    return s;
}

} // namespace devserver
