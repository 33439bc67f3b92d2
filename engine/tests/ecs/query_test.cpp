#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Changed;
using engine::Entity;
using engine::Opt;
using engine::SystemState;
using engine::With;
using engine::Without;
using engine::World;

struct Pos {
    int x = 0;
    bool operator==(const Pos&) const = default;
};
struct Vel {
    int dx = 0;
};
struct Health {
    int hp = 0;
};
struct Marker {};
struct Hidden {};

std::vector<Entity> sorted(std::vector<Entity> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Query, MarkerAndOptionalTerms) {
    World w;
    const Entity a = w.spawn(Pos{1}, Vel{10}, Marker{});
    const Entity b = w.spawn(Pos{2}, Marker{}, Hidden{});
    const Entity c = w.spawn(Pos{3}, Vel{30});
    w.spawn(Vel{40});

    std::vector<Entity> seen;
    for (auto [e, pos] : w.query<Entity, const Pos>(With<Marker>{}, Without<Hidden>{})) {
        seen.push_back(e);
        EXPECT_EQ(pos.x, 1);
    }
    EXPECT_EQ(seen, std::vector<Entity>{a});

    seen.clear();
    int with_vel = 0;
    w.query<Entity, const Pos, Opt<const Vel>>().each([&](Entity e, const Pos&, const Vel* v) {
        seen.push_back(e);
        if (v) with_vel += v->dx;
    });
    EXPECT_EQ(sorted(seen), sorted({a, b, c}));
    EXPECT_EQ(with_vel, 40);

    // A component type no entity ever had: required term or With -> nothing; Without -> all.
    struct Never {};
    EXPECT_TRUE(w.query<const Pos>(With<Never>{}).empty());
    EXPECT_EQ(w.query<const Pos>(Without<Never>{}).count(), 3u);
    EXPECT_TRUE(w.query<const Never>().empty());
    EXPECT_EQ(w.query<Entity>(With<Marker>{}).count(), 2u);
}

TEST(Query, WritesThroughMutAndSingle) {
    World w;
    const Entity a = w.spawn(Pos{1}, Vel{5});
    w.spawn(Vel{7});
    for (auto [pos, vel] : w.query<Pos, const Vel>())
        pos->x += vel.dx;
    EXPECT_EQ(w.get<Pos>(a)->x, 6);

    auto one = w.query<Entity, const Pos>().single();
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(std::get<0>(*one), a);
    EXPECT_FALSE(w.query<const Vel>().single().has_value());
    EXPECT_TRUE(w.query<const Pos>().get(a).has_value());
}

// Every iteration form must give exactly the brute-force answer.
void expect_queries_match_brute_force(World& w, const std::vector<Entity>& all) {
    std::vector<Entity> expect_both, expect_pos;
    for (Entity e : all) {
        if (!w.alive(e) || !w.has<Pos>(e)) continue;
        expect_pos.push_back(e);
        if (w.has<Vel>(e) && !w.has<Marker>(e)) expect_both.push_back(e);
    }
    std::vector<Entity> each_both, range_both, range_pos, plain_both;
    w.query<Entity, const Pos, const Vel>(Without<Marker>{})
        .each([&](Entity e, const Pos& p, const Vel& v) {
            EXPECT_EQ(p.x, v.dx);
            each_both.push_back(e);
        });
    for (auto [e, p, v] : w.query<Entity, const Pos, Opt<const Vel>>()) {
        EXPECT_EQ(v != nullptr, w.has<Vel>(e));
        if (v) {
            EXPECT_EQ(v->dx, p.x);
            if (!w.has<Marker>(e)) range_both.push_back(e);
        }
        range_pos.push_back(e);
    }
    for (auto [e, p, v] : w.query<Entity, Pos, const Vel>()) {
        if (!w.has<Marker>(e)) plain_both.push_back(e);
        EXPECT_EQ(p.get().x, v.dx);
    }
    EXPECT_EQ(sorted(each_both), sorted(expect_both));
    EXPECT_EQ(sorted(range_both), sorted(expect_both));
    EXPECT_EQ(sorted(plain_both), sorted(expect_both));
    EXPECT_EQ(sorted(range_pos), sorted(expect_pos));
}

TEST(Query, MatchesBruteForceOnScrambledAndAlignedPools) {
    std::uint32_t seed = 12345;
    auto rnd = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    {
        // Pools filled in different orders, with holes.
        World w;
        std::vector<Entity> all;
        for (int i = 0; i < 2000; ++i)
            all.push_back(w.spawn(Pos{i}));
        for (int i = 1999; i >= 0; --i) {
            if (rnd() % 4 != 0) w.insert(all[i], Vel{i});
        }
        for (int i = 0; i < 2000; ++i) {
            if (rnd() % 7 == 0) w.remove<Pos>(all[i]);
            if (rnd() % 11 == 0) w.insert(all[i], Marker{});
        }
        for (int i = 0; i < 2000; i += 13)
            w.despawn(all[i]);
        expect_queries_match_brute_force(w, all);
    }
    {
        // Pools filled together (same slots) over many blocks, then disturbed in a few.
        World w;
        std::vector<Entity> all;
        for (int i = 0; i < 3000; ++i)
            all.push_back(w.spawn(Pos{i}, Vel{i}));
        expect_queries_match_brute_force(w, all);
        w.remove<Vel>(all[700]);
        w.despawn(all[1800]);
        w.insert(all[2500], Marker{});
        expect_queries_match_brute_force(w, all);
    }
}

// The number a test component carries; an entity's components here all carry the same one.
int key(const Pos& p) {
    return p.x;
}
int key(const Vel& v) {
    return v.dx;
}
int key(const Health& h) {
    return h.hp;
}

// each() over Driver and Other, without filters: the same entities in the same order as
// range-for, exactly the brute-force set, and every component read from its own entity.
template <class Driver, class Other>
void expect_each_matches(World& w, const std::vector<Entity>& all, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<Entity> expect, seen, ranged, with_opt;
    for (Entity e : all) {
        if (w.alive(e) && w.has<Driver>(e) && w.has<Other>(e)) expect.push_back(e);
    }
    w.query<Entity, const Driver, const Other>().each(
        [&](Entity e, const Driver& d, const Other& o) {
            EXPECT_EQ(key(d), key(o)) << "components of different entities paired";
            seen.push_back(e);
        });
    for (auto [e, d, o] : w.query<Entity, const Driver, const Other>())
        ranged.push_back(e);
    w.query<Entity, const Driver, Opt<const Other>>().each(
        [&](Entity e, const Driver& d, const Other* o) {
            EXPECT_EQ(o != nullptr, w.has<Other>(e));
            if (!o) return;
            EXPECT_EQ(key(d), key(*o));
            with_opt.push_back(e);
        });
    EXPECT_EQ(seen, ranged);
    EXPECT_EQ(sorted(seen), sorted(expect));
    EXPECT_EQ(sorted(with_opt), sorted(expect));
}

// Queries remember how far the pools line up between runs; every structural edit must make
// them look again.
TEST(Query, EachStaysExactAfterStructuralEdits) {
    using Edit = std::function<void(World&, std::vector<Entity>&)>;
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"nothing", [](World&, std::vector<Entity>&) {}},
        {"Vel removed and re-added: same size, slot taken by another",
         [](World& w, std::vector<Entity>& all) {
             w.remove<Vel>(all[100]);
             w.insert(all[100], Vel{100});
         }},
        {"Pos removed and re-added",
         [](World& w, std::vector<Entity>& all) {
             w.remove<Pos>(all[300]);
             w.insert(all[300], Pos{300});
         }},
        {"one despawned", [](World& w, std::vector<Entity>& all) { w.despawn(all[600]); }},
        {"Vel taken from one, in the first block",
         [](World& w, std::vector<Entity>& all) { w.remove<Vel>(all[3]); }},
        {"Vel taken from many, so Vel drives",
         [](World& w, std::vector<Entity>& all) {
             for (int i = 0; i < 1000; i += 2)
                 w.remove<Vel>(all[i]);
         }},
        {"Pos and Vel spawned together at the end",
         [](World& w, std::vector<Entity>& all) { all.push_back(w.spawn(Pos{5000}, Vel{5000})); }},
    };
    for (const auto& c : cases) {
        // 1000 entities with Pos and Vel in the same slots over several blocks, 300 more with
        // Vel only (Vel{-1}, never paired), and Health on the first 1000 in reverse order.
        World w;
        std::vector<Entity> all;
        for (int i = 0; i < 1000; ++i)
            all.push_back(w.spawn(Pos{i}, Vel{i}));
        for (int i = 0; i < 300; ++i)
            all.push_back(w.spawn(Vel{-1}));
        for (int i = 999; i >= 0; --i)
            w.insert(all[i], Health{i});
        // The last run before the edit is over the pools the first run after it reads.
        expect_each_matches<Pos, Vel>(w, all, std::string(c.name) + ": before");
        expect_each_matches<Health, Vel>(w, all, std::string(c.name) + ": before, other driver");
        expect_each_matches<Pos, Vel>(w, all, std::string(c.name) + ": before, again");
        c.edit(w, all);
        expect_each_matches<Pos, Vel>(w, all, c.name);
        expect_each_matches<Health, Vel>(w, all, std::string(c.name) + ": other driver");
        expect_each_matches<Pos, Vel>(w, all, std::string(c.name) + ": again");
    }
}

// Runs f as a system with state s, the way App does.
template <class F>
void as_system(World& w, SystemState& s, F&& f) {
    w.run_system(s, [&](World&) { f(); });
}

TEST(Query, ChangedSeesWritesAndAdditionsSinceLastRunOnly) {
    World w;
    SystemState reader, writer;
    const Entity a = w.spawn(Pos{1});
    const Entity b = w.spawn(Pos{2});

    auto changed = [&] {
        std::vector<Entity> out;
        as_system(w, reader, [&] {
            for (auto [e] : w.query<Entity>(Changed<Pos>{}))
                out.push_back(e);
        });
        return sorted(out);
    };
    EXPECT_EQ(changed(), sorted({a, b})) << "first run sees every component as changed";
    EXPECT_TRUE(changed().empty());

    // Reading through Mut or get() marks nothing; writing marks only what was written.
    as_system(w, writer, [&] {
        for (auto [e, pos] : w.query<Entity, Pos>()) {
            if (pos.get().x == 2) pos->x = 20;
        }
        (void)w.get<Pos>(a);
    });
    EXPECT_EQ(changed(), std::vector<Entity>{b});

    // set_if_neq with an equal value does not mark.
    as_system(w, writer, [&] {
        for (auto [pos] : w.query<Pos>())
            pos.set_if_neq(Pos{pos.get().x});
    });
    EXPECT_TRUE(changed().empty());

    // Newly added counts as changed; so does get_mut and insert over an existing value.
    const Entity c = w.spawn(Pos{3});
    w.get_mut<Pos>(a);
    EXPECT_EQ(changed(), sorted({a, c}));
    EXPECT_TRUE(changed().empty());
}

TEST(Query, ResourceChangeDetection) {
    World w;
    SystemState s;
    w.insert_resource(Pos{1});
    auto check = [&] {
        bool r = false;
        as_system(w, s, [&] { r = w.resource_changed<Pos>(); });
        return r;
    };
    EXPECT_TRUE(check()) << "insertion counts as a change";
    EXPECT_FALSE(check());
    (void)w.resource<Pos>();
    EXPECT_FALSE(check());
    w.resource_mut<Pos>().x = 5;
    EXPECT_TRUE(check());
    EXPECT_FALSE(check());
    // The system's own write is not a change for itself on its next run.
    as_system(w, s, [&] { w.resource_mut<Pos>().x = 6; });
    EXPECT_FALSE(check());
}

} // namespace
