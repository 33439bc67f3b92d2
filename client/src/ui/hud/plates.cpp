/*
 * Turns the world snapshot into the HUD's plates, floating name labels and FPS text. Pure helpers
 * build the texts and percentages; the `update_` systems look up the entities concerned and pass
 * the results to nodes found by marker. Writes are mostly skipped when the value is already shown,
 * so unchanged nodes do not count as changed. `update_world_labels` keeps one label entity per
 * `EntityId` in `WorldLabels`, plus a private memory between runs that lets it skip lookups and
 * name checks.
 */
#include "ui/hud/plates.hpp"

#include "bounds/shown_text.hpp"

#include "engine/app/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/components.hpp"
#include "proto/target_type.hpp"
#include "state/current_target.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "util/fixed.hpp"
#include "world/camera.hpp"
#include "world/mod.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace client::ui::hud::plates {

using engine::ui::Display;
using engine::ui::Node;
using engine::ui::Text;
using engine::ui::Val;
using world::entities::EntityId;

namespace {

// The one entity carrying marker M, if exactly one does.
template <class M>
std::optional<engine::Entity> only(engine::World& world) {
    std::optional<engine::Entity> found;
    std::size_t n = 0;
    for (auto [e] : world.query<engine::Entity>(engine::With<M>{})) {
        found = e;
        ++n;
    }
    // Two or more matches give none, just like zero, so the writers below leave the nodes alone
    // rather than pick one at random.
    return n == 1 ? found : std::nullopt;
}

// Writes the text of the one node marked M (a text equal to the shown one is left as it is, so
// the node does not count as changed).
template <class M>
void write_text(engine::World& world, std::string text) {
    if (auto e = only<M>(world))
        if (const Text* t = world.get<Text>(*e); t && t->text != text)
            world.get_mut<Text>(*e)->text = std::move(text);
}

// Writes the width in percent of the one node marked M (an equal width is left as it is).
template <class M>
void write_width(engine::World& world, float percent) {
    if (auto e = only<M>(world))
        if (const Node* n = world.get<Node>(*e); n && n->width != Val::percent(percent))
            world.get_mut<Node>(*e)->width = Val::percent(percent);
}

// Where in the snapshot's maps the last lookups landed: labels are visited in the order their
// entities were spawned, which mostly follows the maps' key order, so the next lookup is tried
// at the entry after the last one before searching.
struct Hints {
    std::size_t characters = 0, mobs = 0, npcs = 0;
};

// Needs a map with random-access iterators, because the hint is a position. With hint 4 it tries
// entry 5, then entry 4, then searches. The key is compared each time and the index checked
// against the size, so a hint left over from an older or larger snapshot costs a search but never
// gives a wrong entry. A missing key leaves the hint as it was.
template <class Map, class Key>
typename Map::const_iterator hinted_find(const Map& map, const Key& key, std::size_t& hint) {
    const auto n = static_cast<std::size_t>(map.end() - map.begin());
    for (const std::size_t i : {hint + 1, hint}) {
        if (i < n && (map.begin() + static_cast<std::ptrdiff_t>(i))->first == key) {
            hint = i;
            return map.begin() + static_cast<std::ptrdiff_t>(i);
        }
    }
    const auto it = map.find(key);
    if (it != map.end()) hint = static_cast<std::size_t>(it - map.begin());
    return it;
}

// True when `text` is the name text of the snapshot entry of `id` (as name_text would give it,
// built only when it differs).
bool shows_name_of(const std::string& text, const shared::proto::WorldSnapshot& snapshot,
                   const EntityId& id, Hints& hints) {
    if (const auto* p = std::get_if<EntityId::Player>(&id.value)) {
        auto it = hinted_find(snapshot.characters, p->key, hints.characters);
        // An entity missing from the snapshot has the empty text, matching `name_text`. The two
        // functions must agree in every case: if one changes alone, labels are rewritten
        // needlessly or keep an old name.
        if (it == snapshot.characters.end()) return text.empty();
        // "{name} [{level}]" without building it, unless the name is shown cut.
        const std::string& name = it->second.name;
        if (bounds::longer_than_shown(name, bounds::max_shown_name_chars))
            return text == character_name_text(it->second);
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, it->second.level);
        const auto n = static_cast<std::size_t>(end - digits);
        // The 3 stands for the space and the two brackets: "Bob" at level 12 needs 3 + 2 + 3 = 8
        // characters, "Bob [12]". The size is tested first, so the piecewise comparisons after it
        // stay within the text.
        return ec == std::errc{} && text.size() == name.size() + n + 3 &&
               text.compare(0, name.size(), name) == 0 && text.compare(name.size(), 2, " [") == 0 &&
               text.compare(name.size() + 2, n, digits, n) == 0 && text.back() == ']';
    }
    // A name shown whole is the name itself.
    const auto shows = [&](const std::string& name) {
        return bounds::longer_than_shown(name, bounds::max_shown_name_chars)
                   ? text == bounds::shown_name(name)
                   : text == name;
    };
    if (const auto* m = std::get_if<EntityId::Mob>(&id.value)) {
        auto it = hinted_find(snapshot.mobs, m->id, hints.mobs);
        return it == snapshot.mobs.end() ? text.empty() : shows(it->second.name);
    }
    // Player and Mob are ruled out above; `std::get` throws if the id holds anything but an Npc,
    // so a new kind of id needs its own branch before this line.
    const auto& n = std::get<EntityId::Npc>(id.value);
    auto it = hinted_find(snapshot.npcs, n.key, hints.npcs);
    return it == snapshot.npcs.end() ? text.empty() : shows(it->second.name);
}

float clamp_percent(float p) {
    return std::clamp(p, 0.0f, 100.0f);
}

// Seconds since the Unix epoch; 0 before it.
double unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0.0;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    // Only the part below one second is counted in nanoseconds; whole seconds are converted on
    // their own and the two added as doubles.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    return static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9;
}

} // namespace

std::string character_name_text(const shared::proto::CharacterSnapshot& c) {
    return bounds::shown_name(c.name) + " [" + std::to_string(c.level) + "]";
}

std::string name_text(const shared::proto::WorldSnapshot& snapshot, const EntityId& id) {
    if (const auto* p = std::get_if<EntityId::Player>(&id.value)) {
        auto it = snapshot.characters.find(p->key);
        return it == snapshot.characters.end() ? std::string() : character_name_text(it->second);
    }
    if (const auto* m = std::get_if<EntityId::Mob>(&id.value)) {
        auto it = snapshot.mobs.find(m->id);
        return it == snapshot.mobs.end() ? std::string() : bounds::shown_name(it->second.name);
    }
    const auto& n = std::get<EntityId::Npc>(id.value);
    auto it = snapshot.npcs.find(n.key);
    return it == snapshot.npcs.end() ? std::string() : bounds::shown_name(it->second.name);
}

float health_percent(std::int32_t health, std::int32_t max_health) {
    // A maximum of zero or less shows an empty bar and avoids dividing by zero. Otherwise the
    // result is held to 0 to 100: 30 of 120 gives 25, and health above the maximum gives 100.
    if (max_health < 1) return 0.0f;
    return clamp_percent(static_cast<float>(health) / static_cast<float>(max_health) * 100.0f);
}

float xp_percent(std::uint32_t level, std::int32_t xp) {
    // Signed 32-bit arithmetic that wraps like the server's; the shift halves it.
    const std::uint32_t l = level;
    // Amounts to 50 * level * (level + 1): level 1 needs 100, level 2 needs 300, so 150 xp at
    // level 2 fills half the bar. The product is formed unsigned because signed overflow would be
    // undefined; from level 4634 it passes the signed range and first turns negative.
    const auto need =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(l * (l + 1u) * 100u)) >> 1;
    // Level 0 gives a need of 0, and a wrapped product can be negative; both show a full bar
    // instead of dividing by them.
    if (need <= 0) return 100.0f;
    return clamp_percent(static_cast<float>(xp) / static_cast<float>(need) * 100.0f);
}

std::string buff_text(std::optional<double> end, double now) {
    if (!end) return {};
    const double remaining = *end - now;
    // Written as a negated comparison so that a NaN also yields the empty text, as does an end
    // that has passed.
    if (!(remaining > 0.0)) return {};
    // Rounding up means a running buff never reads 0s: 12.3 seconds left shows 13s, and 0.2 shows
    // 1s. The cap below keeps the cast in range, since converting a larger double to a 32-bit
    // integer is undefined.
    const double up = std::ceil(remaining);
    const std::int32_t secs = up >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
                                  ? std::numeric_limits<std::int32_t>::max()
                                  : static_cast<std::int32_t>(up);
    return "Bread buff " + std::to_string(secs) + "s";
}

// Accepts decimal digits with at most one leading plus: "+7" and "007" both give 7, while "", "+",
// "-3" and "12a" give none.
std::optional<std::uint32_t> parse_mob_id(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value stays far from overflowing however long
        // the text is. "4294967295" passes; "4294967296" is refused.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void count_frame(FpsAccum& accum, float dt) {
    accum.elapsed += dt;
    accum.frames += 1;
    if (!accum.started) {
        // The lower bound keeps a first frame of zero length from dividing by zero; it then reads
        // as a million fps.
        accum.fps = 1.0f / std::max(dt, 0.000001f);
        accum.frame_ms = dt * 1000.0f;
        accum.started = true;
    }
    if (accum.elapsed >= 2.0f) {
        const auto frames = static_cast<float>(accum.frames);
        // Divides by the time really elapsed, not by 2, so a long last frame does not skew the
        // average.
        accum.fps = frames / accum.elapsed;
        accum.frame_ms = 1000.0f * accum.elapsed / frames;
        accum.elapsed = 0.0f;
        accum.frames = 0;
    }
}

std::string fps_text(std::uint8_t mode, const FpsAccum& accum) {
    switch (mode) {
    case 1:
        return util::fixed(accum.fps, 0) + " fps";
    case 2:
        return util::fixed(accum.fps, 0) + " fps | " + util::fixed(accum.frame_ms, 2) + " ms";
    default:
        return {};
    }
}

void update_player_plate(engine::World& world) {
    const auto* ws = world.try_resource<state::WorldState>();
    const auto* session = world.try_resource<state::Session>();
    // Before the snapshot is loaded, or while the own character is not in it, the plate keeps what
    // it last showed.
    if (!ws || !session || !ws->loaded) return;
    const auto it = ws->snapshot.characters.find(session->char_key());
    if (it == ws->snapshot.characters.end()) return;
    const shared::proto::CharacterSnapshot& me = it->second;
    write_text<PlayerPlateText>(world, character_name_text(me));
    write_width<PlayerHpBar>(world, health_percent(me.health, me.max_health));
    write_width<PlayerXpBar>(world, xp_percent(me.level, me.xp));
    write_text<PlayerBuffText>(world, buff_text(me.food_buff_end, unix_now()));
}

void update_target_plate(engine::World& world) {
    using shared::proto::TargetType;
    const auto plate = only<TargetPlate>(world);
    if (!plate) return;
    const auto& snap = world.resource<state::WorldState>().snapshot;
    const auto& target = world.resource<state::CurrentTarget>();

    struct Found {
        std::string text;
        std::int32_t health;
        std::int32_t max_health;
    };
    // Stays empty when nothing is targeted, when a mob id does not parse, or when the target is no
    // longer in the snapshot; the plate is hidden in each case, even if `CurrentTarget` still
    // names something.
    std::optional<Found> found;
    switch (target.kind) {
    case TargetType::Player:
        if (auto it = snap.characters.find(target.id); it != snap.characters.end())
            found =
                Found{character_name_text(it->second), it->second.health, it->second.max_health};
        break;
    case TargetType::Mob:
        if (auto id = parse_mob_id(target.id))
            if (auto it = snap.mobs.find(*id); it != snap.mobs.end())
                found = Found{bounds::shown_name(it->second.name), it->second.health,
                              it->second.max_health};
        break;
    case TargetType::Npc:
        // Npcs are given health 1 of 1, so their bar is drawn full.
        if (auto it = snap.npcs.find(target.id); it != snap.npcs.end())
            found = Found{bounds::shown_name(it->second.name), 1, 1};
        break;
    case TargetType::None:
        break;
    }

    Node* node = world.get_mut<Node>(*plate);
    if (!found) {
        if (node) node->display = Display::None;
        return;
    }
    if (node) node->display = Display::Flex;
    write_text<TargetPlateText>(world, std::move(found->text));
    write_width<TargetHpBar>(world, health_percent(found->health, found->max_health));
}

// Walks the entities that have an identity and a render position, and finds, places and names a
// label for each, creating it if needed. Labels not met on the walk are removed at the end. The
// order matters: memory is cleared before it is used, and every label met must be marked seen
// before the stale check.
void update_world_labels(engine::World& world) {
    std::optional<std::pair<engine::Camera, engine::GlobalTransform>> camera;
    std::size_t cameras = 0;
    for (auto [cam, global] : world.query<const engine::Camera, const engine::GlobalTransform>(
             engine::With<world::camera::GameCamera>{})) {
        camera.emplace(cam, global);
        ++cameras;
    }
    // Without exactly one game camera the run ends here, so labels stay where they were and none
    // are created or removed.
    if (cameras != 1) return;

    glm::vec2 viewport{0.0f};
    for (auto [win] : world.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}))
        viewport = {win.width(), win.height()};
    // One camera, so one projection for every label.
    const engine::ViewportProjection projection(camera->first.projection, camera->second, viewport);

    const std::string my_key = world.resource<state::Session>().char_key();
    const auto& snap = world.resource<state::WorldState>().snapshot;
    // Marked changed only when labels come or go, so that a run can tell whether anyone else
    // touched the map since the last one.
    const bool labels_touched = world.resource_changed<WorldLabels>();
    const bool snapshot_changed = world.resource_changed<state::WorldState>();
    auto* world_labels = world.try_resource_mut_unmarked<WorldLabels>();
    if (!world_labels) return;
    auto& labels = world_labels->labels;
    engine::Commands& cmd = world.commands();

    // Per run: the labels seen (by the label entity's index, stamped with the run's number), and
    // the label of each world entity as last found (by the entity's index), which holds while
    // neither the map nor any identity changed elsewhere.
    struct Memory {
        std::vector<std::uint64_t> seen;
        struct Found {
            engine::Entity who = engine::Entity::null();
            engine::Entity label = engine::Entity::null();
            std::uint32_t node_slot = engine::detail::npos, text_slot = engine::detail::npos;
            // The starting value plus one wraps to 0, which no run has as its number, so a new
            // entry always gets its text checked.
            std::uint64_t named = ~std::uint64_t{0}; // the run that last checked its text
        };
        std::vector<Found> found;
        std::uint64_t run = 0;
        std::size_t seen_this_run = 0; // distinct labels seen
        Hints hints;
    };
    Memory& mem = world.local<Memory>();
    // Numbers start at 1, so the zeros that fill `seen` never pass for the current run.
    ++mem.run;
    mem.seen_this_run = 0;
    bool ids_changed = labels_touched;
    for (auto [e] : world.query<engine::Entity>(engine::Changed<EntityId>{})) {
        (void)e;
        ids_changed = true;
        break;
    }
    // An identity or the map may have changed, so a remembered pairing could point to another
    // entity's label. Each one is then found again through the map.
    if (ids_changed) mem.found.clear();
    auto mark_seen = [&](engine::Entity label) {
        if (label.index >= mem.seen.size()) mem.seen.resize(label.index + 1, 0);
        // Counted only on the first stamp of a run, so marking a label twice does not inflate the
        // number compared with the map's size.
        if (mem.seen[label.index] != mem.run) ++mem.seen_this_run;
        mem.seen[label.index] = mem.run;
    };
    // The label's components by slot: tried where they were last found before a lookup.
    engine::detail::Pool<Node>* nodes = world.storage<Node>();
    engine::detail::Pool<Text>* texts = world.storage<Text>();
    auto slot_in = [](const engine::detail::SparseSet* pool, engine::Entity e,
                      std::uint32_t& hint) {
        if (!pool) return engine::detail::npos;
        // A slot is used only if it still lies in the pool and belongs to this entity index;
        // otherwise the pool is searched and the hint renewed. Generations are not compared, so
        // callers test `alive` first.
        if (hint < pool->size() && pool->index_data()[hint] == e.index) return hint;
        hint = pool->find(e.index);
        return hint;
    };
    auto remember = [&](engine::Entity who, engine::Entity label) -> Memory::Found& {
        if (who.index >= mem.found.size()) mem.found.resize(who.index + 1);
        Memory::Found& f = mem.found[who.index];
        // Also resets the slots and the run number to their defaults, which forces fresh slot
        // lookups and a name check. The returned reference holds only until `found` grows again.
        f = {who, label};
        return f;
    };

    for (auto [who, id, target] :
         world.query<engine::Entity, const EntityId, const world::entities::RenderTarget>()) {
        // The player's own character gets no label.
        if (const auto* p = std::get_if<EntityId::Player>(&id.value); p && p->key == my_key)
            continue;
        engine::Entity label = engine::Entity::null();
        Memory::Found* found = nullptr;
        // Comparing the whole entity, not just its index, rejects memory left by an earlier entity
        // at the same index.
        if (who.index < mem.found.size() && mem.found[who.index].who == who &&
            world.alive(mem.found[who.index].label)) {
            found = &mem.found[who.index];
            label = found->label;
        } else if (auto it = labels.find(id); it != labels.end()) {
            label = it->second;
            found = &remember(who, label);
        } else {
            Node node;
            node.position_type = engine::ui::PositionType::Absolute;
            label = cmd.spawn(WorldLabel{}, world::GameEntity{}, Text{},
                              engine::ui::TextFont{14.0f}, engine::ui::TextColor{}, node);
            labels.emplace(id, label);
            world.mark_resource_changed<WorldLabels>();
            remember(who, label);
            // A new label has empty text and no place yet; the next run fills both in. Marking it
            // seen keeps the stale check from removing it at once.
            mark_seen(label);
            continue;
        }
        mark_seen(label);
        // A label despawned elsewhere has no components (its index may name another entity).
        if (!world.alive(label)) continue;
        if (const std::uint32_t slot = slot_in(nodes, label, found->node_slot);
            slot != engine::detail::npos) {
            // Written only when the place or display differs, so a still label stays unchanged.
            const Node& node = nodes->at(slot);
            // Aims 2 units above the entity's position. When the projection gives no point, the
            // label is hidden rather than left at its old place.
            const auto at = projection.project(target.position + glm::vec3(0.0f, 2.0f, 0.0f));
            if (!at) {
                if (node.display != Display::None) {
                    // Slots are reached straight through the pool here, so the change has to be
                    // recorded by hand; without it, change filters would miss the write.
                    nodes->mark_changed(slot, world.change_tick());
                    nodes->at(slot).display = Display::None;
                }
            } else {
                // A fixed shift of 40 pixels to the left, whatever the length of the name: a point
                // at x 500 puts the label's left edge at 460.
                const Val left = Val::px(at->x - 40.0f), top = Val::px(at->y);
                if (node.left != left || node.top != top || node.display != Display::Flex) {
                    nodes->mark_changed(slot, world.change_tick());
                    Node& m = nodes->at(slot);
                    m.left = left;
                    m.top = top;
                    m.display = Display::Flex;
                }
            }
        }
        if (const std::uint32_t slot = slot_in(texts, label, found->text_slot);
            slot != engine::detail::npos) {
            // Named right by the last run, with neither the snapshot, the identities (else the
            // memory was cleared) nor the text written since: still right.
            const bool still = found->named + 1 == mem.run && !snapshot_changed &&
                               texts->changed_tick(slot) <= world.last_run_tick();
            // In run 8 the check is skipped only if the text was confirmed in run 7. A label
            // passed over for a run fails this test and is compared again.
            if (!still && !shows_name_of(texts->at(slot).text, snap, id, mem.hints)) {
                texts->mark_changed(slot, world.change_tick());
                texts->at(slot).text = name_text(snap, id);
            }
            found->named = mem.run;
        }
    }

    // Every label of the map seen (the map holds each label once): none is stale.
    if (mem.seen_this_run == labels.size()) return;
    // Ids are gathered first because erasing while walking the map could invalidate the iteration.
    std::vector<EntityId> stale;
    for (const auto& [id, label] : labels)
        if (label.index >= mem.seen.size() || mem.seen[label.index] != mem.run) stale.push_back(id);
    for (const EntityId& id : stale) {
        // The despawn comes before the erase, since the map entry is what holds the label's
        // entity.
        cmd.despawn_recursive(labels.at(id));
        labels.erase(id);
    }
    if (!stale.empty()) world.mark_resource_changed<WorldLabels>();
}

void fps_overlay(engine::World& world) {
    const auto* keys = world.try_resource<engine::ButtonInput<engine::KeyCode>>();
    if (keys && keys->just_pressed(engine::KeyCode::F1)) {
        auto& mode = world.resource_mut<FpsMode>();
        // Cycles 0, 1, 2 and back to 0: no text, fps, then fps with frame time.
        mode.value = static_cast<std::uint8_t>((mode.value + 1) % 3);
    }
    const auto overlay = only<FpsText>(world);
    if (!overlay) return;
    FpsAccum& accum = world.local<FpsAccum>();
    // Counted in mode 0 too, so the figures are already current when the text is switched on.
    count_frame(accum, world.resource<engine::Time>().delta_secs);
    std::string want = fps_text(world.resource<FpsMode>().value, accum);
    if (const Text* text = world.get<Text>(*overlay); text && text->text != want)
        world.get_mut<Text>(*overlay)->text = std::move(want);
}

} // namespace client::ui::hud::plates
