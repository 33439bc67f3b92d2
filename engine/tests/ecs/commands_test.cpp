/*
 * Exercises the world's command queue: structural changes are recorded first and take effect in
 * order when apply_commands() runs. The tests compare the world before and after that call, then
 * look at commands queued during it and at the lifetime of what commands capture.
 */
#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::Entity;
using engine::World;

struct Label {
    std::string text;
};
struct Big {
    char bytes[40000] = {};
};

TEST(Commands, ChangesWaitForApplyAndKeepOrder) {
    World w;
    auto& cmd = w.commands();
    // The handle is valid for further commands at once, so a child can be queued under a parent
    // that has no components yet.
    const Entity root = cmd.spawn(Label{"root"});
    const Entity child = cmd.spawn_child(root, Label{"child"});
    EXPECT_FALSE(w.has<Label>(root)) << "components arrive only when applied";
    EXPECT_TRUE(w.query<const Label>().empty());

    cmd.insert(root, Label{"renamed"});
    cmd.insert_resource(std::string("res"));
    w.apply_commands();
    // The insert was queued after the spawn, so its label replaces "root".
    EXPECT_EQ(w.get<Label>(root)->text, "renamed");
    EXPECT_EQ(w.parent(child), root);
    EXPECT_EQ(w.resource<std::string>(), "res");
    EXPECT_TRUE(cmd.empty());

    cmd.remove<Label>(child);
    cmd.despawn_recursive(root);
    cmd.insert(root, Label{"too late"}); // root is gone by then: skipped
    w.apply_commands();
    EXPECT_FALSE(w.alive(root));
    EXPECT_FALSE(w.alive(child));
    EXPECT_EQ(w.entity_count(), 0u);
}

TEST(Commands, RebuildReplacesChildrenInOnePass) {
    World w;
    const Entity body = w.spawn(Label{"body"});
    for (const char* t : {"old1", "old2"})
        w.set_parent(w.spawn(Label{t}), body);
    const Entity grandchild = w.spawn(Label{"old-inner"});
    // Sits under "old1", one level deeper, to show that descendants are removed and not just
    // direct children.
    w.set_parent(grandchild, w.children(body)[0]);

    auto& cmd = w.commands();
    // Queued ahead of the spawn below, so the new child is not among the descendants it removes.
    cmd.despawn_descendants(body);
    const Entity fresh = cmd.spawn_child(body, Label{"new"});
    EXPECT_EQ(w.children(body).size(), 2u) << "nothing changes before apply";
    w.apply_commands();

    ASSERT_EQ(w.children(body).size(), 1u);
    EXPECT_EQ(w.children(body)[0], fresh);
    EXPECT_EQ(w.get<Label>(fresh)->text, "new");
    EXPECT_FALSE(w.alive(grandchild));
    // Just the body and the new child are left.
    EXPECT_EQ(w.entity_count(), 2u);
}

TEST(Commands, CommandsQueuedWhileApplyingRunInSamePass) {
    World w;
    int order = 0, first = -1, second = -1;
    w.commands().add([&](World& world) {
        first = order++;
        // The queue grows while it is being run, so applying must cope with additions. A single
        // apply_commands() call gives order 0 to the outer command and 1 to the inner.
        world.commands().add([&](World&) { second = order++; });
    });
    w.apply_commands();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Commands, LargeAndOwningPayloadsAreFreed) {
    auto token = std::make_shared<int>(1);
    {
        World w;
        const Entity e = w.commands().spawn(Big{}, Label{"x"});
        // Every closure holds its own copy of the token, so its use count tells how many captured
        // payloads are still alive. Back at 1 after applying means all 1000 were destroyed.
        for (int i = 0; i < 1000; ++i)
            w.commands().add([token](World&) {});
        w.apply_commands();
        EXPECT_TRUE(w.has<Big>(e));
        EXPECT_EQ(token.use_count(), 1);
        w.commands().add([token](World&) {}); // never applied: dropped with the world
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
