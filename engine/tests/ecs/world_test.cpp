/*
 * Checks an entity-component world through its public calls: handles, component lookup, resources
 * and the parent/child tree. Every test builds a fresh World, spawns or inserts small local types,
 * changes the world, then reads it back through the handles it kept. Spawn order matters where a
 * test relies on index reuse or on the order of children. ASSERT stops a test at a step that the
 * later checks depend on, while EXPECT lets the rest go on after a mismatch.
 */
#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Entity;
using engine::World;

struct Pos {
    float x = 0, y = 0;
};
struct Name {
    std::string value;
};
struct Counter {
    // The nonzero default tells a default-built resource (7) apart from a zeroed one and from the
    // values set later (3 and 11).
    int value = 7;
};

TEST(World, StaleHandleDoesNotAliasReusedIndex) {
    World w;
    const Entity a = w.spawn(Pos{1, 2});
    ASSERT_TRUE(w.despawn(a));
    const Entity b = w.spawn(Pos{3, 4});
    // The freed slot is handed out again, so both handles carry the same index. Only what else a
    // handle stores can tell a from b, and the checks below rest on that.
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(w.alive(a));
    EXPECT_TRUE(w.alive(b));
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    EXPECT_EQ(w.get_mut<Pos>(a), nullptr);
    EXPECT_FALSE(w.has<Pos>(a));
    EXPECT_FALSE(w.remove<Pos>(a));
    EXPECT_TRUE(w.has<Pos>(b)) << "removing through a stale handle must not touch the new owner";
    EXPECT_FALSE(w.query<const Pos>().get(a).has_value());
    EXPECT_TRUE(w.query<const Pos>().get(b).has_value());
    EXPECT_FALSE(w.query<const Pos>().get(Entity::null()).has_value());
    EXPECT_FALSE(w.insert(a, Name{"ghost"}));
    EXPECT_FALSE(w.despawn(a));
    // Only b counts: the refused insert and the second despawn of a must leave the total at 1.
    EXPECT_EQ(w.entity_count(), 1u);
}

TEST(World, ComponentsSurviveSwapRemovalOfOthers) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 5; ++i)
        es.push_back(w.spawn(Pos{float(i), 0}, Name{std::to_string(i)}));
    // Taking out early entries forces storage that fills holes from its end to move other
    // entities. Each value is tied to its loop index, so a mix-up shows in the checks below.
    w.remove<Pos>(es[1]);
    w.despawn(es[0]);
    EXPECT_FALSE(w.has<Pos>(es[1]));
    EXPECT_EQ(w.get<Name>(es[1])->value, "1");
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(w.get<Pos>(es[i])->x, float(i));
        EXPECT_EQ(w.get<Name>(es[i])->value, std::to_string(i));
    }
    ASSERT_TRUE(w.insert(es[2], Pos{9, 9}));
    EXPECT_EQ(w.get<Pos>(es[2])->x, 9);
}

TEST(World, InitResourceKeepsExistingValue) {
    World w;
    EXPECT_EQ(w.init_resource<Counter>().value, 7);
    w.resource_mut<Counter>().value = 3;
    // A second init must leave the 3 in place, whereas insert_resource below overwrites it with
    // 11.
    w.init_resource<Counter>();
    EXPECT_EQ(w.resource<Counter>().value, 3);
    w.insert_resource(Counter{11});
    EXPECT_EQ(w.resource<Counter>().value, 11);
    EXPECT_EQ(w.remove_resource<Counter>()->value, 11);
    EXPECT_FALSE(w.has_resource<Counter>());
    EXPECT_EQ(w.try_resource<Counter>(), nullptr);
}

TEST(World, DespawnRecursiveRemovesWholeSubtreeOnly) {
    World w;
    const Entity root = w.spawn(Name{"root"});
    const Entity keep = w.spawn(Name{"keep"});
    const Entity a = w.spawn(Name{"a"});
    const Entity b = w.spawn(Name{"b"});
    const Entity a1 = w.spawn(Name{"a1"});
    const Entity a11 = w.spawn(Name{"a11"});
    ASSERT_TRUE(w.set_parent(a, root));
    ASSERT_TRUE(w.set_parent(b, root));
    ASSERT_TRUE(w.set_parent(a1, a));
    ASSERT_TRUE(w.set_parent(a11, a1));
    // Hanging root under keep tests both limits: removal reaches three levels down to a11, but
    // upwards it only takes root off the child list of keep.
    ASSERT_TRUE(w.set_parent(root, keep));

    ASSERT_TRUE(w.despawn_recursive(root));
    for (Entity e : {root, a, b, a1, a11})
        EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(w.alive(keep));
    EXPECT_TRUE(w.children(keep).empty());
    EXPECT_EQ(w.entity_count(), 1u);
}

TEST(World, HierarchyKeepsOrderAndMovesBetweenParents) {
    World w;
    const Entity p = w.spawn(Name{"p"});
    const Entity q = w.spawn(Name{"q"});
    const Entity c1 = w.spawn(Name{"1"}), c2 = w.spawn(Name{"2"}), c3 = w.spawn(Name{"3"});
    for (Entity c : {c1, c2, c3})
        w.set_parent(c, p);
    ASSERT_EQ(w.children(p).size(), 3u);
    EXPECT_EQ(w.children(p)[0], c1);
    EXPECT_EQ(w.children(p)[2], c3);

    w.set_parent(c2, q);
    ASSERT_EQ(w.children(p).size(), 2u);
    // c2 sat between the other two, so its move to q shifts c3 from slot 2 to slot 1.
    EXPECT_EQ(w.children(p)[1], c3);
    EXPECT_EQ(w.parent(c2), q);

    // A plain despawn orphans the children instead of leaving dangling parents.
    w.despawn(p);
    EXPECT_FALSE(w.parent(c1).has_value());
    EXPECT_TRUE(w.alive(c3));
    w.despawn_descendants(q);
    EXPECT_FALSE(w.alive(c2));
    EXPECT_TRUE(w.alive(q));
    EXPECT_TRUE(w.children(q).empty());
}

TEST(World, SetParentRefusesCycles) {
    World w;
    const Entity a = w.spawn(Name{"a"});
    const Entity b = w.spawn(Name{"b"});
    const Entity c = w.spawn(Name{"c"});
    ASSERT_TRUE(w.set_parent(b, a));
    ASSERT_TRUE(w.set_parent(c, b));
    // The chain is a, b, c from the top, so making c the parent of a would close a loop with no
    // root. The refusal must also leave a without a parent.
    EXPECT_FALSE(w.set_parent(a, c));
    EXPECT_FALSE(w.set_parent(a, a));
    EXPECT_FALSE(w.parent(a).has_value());
    w.despawn_recursive(a);
    EXPECT_EQ(w.entity_count(), 0u);
}

} // namespace
