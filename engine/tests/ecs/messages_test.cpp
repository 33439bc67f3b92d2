/*
 * Checks that messages reach each reader once and in order, and that update() ages them out. A
 * reader keeps its own position, so two readers over the same messages advance independently.
 */
#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::MessageReader;
using engine::Messages;
using engine::World;

struct Hit {
    int amount = 0;
};

// Takes the reader by reference because reading moves its position; a copy would see the same
// messages again.
std::vector<int> drain(MessageReader<Hit>& r, const World& w) {
    std::vector<int> out;
    for (const Hit& h : r.read(w))
        out.push_back(h.amount);
    return out;
}

TEST(Messages, EachReaderSeesEachMessageOnceInOrder) {
    World w;
    w.init_resource<Messages<Hit>>();
    MessageReader<Hit> early, late;
    w.write_message(Hit{1});
    w.write_message(Hit{2});
    EXPECT_EQ(drain(early, w), (std::vector<int>{1, 2}));
    EXPECT_TRUE(drain(early, w).empty());

    w.resource_mut<Messages<Hit>>().update(); // frame boundary
    w.write_message(Hit{3});
    EXPECT_EQ(drain(early, w), (std::vector<int>{3}));
    // This reader has not read before, so it still gets 1 and 2 from before the update.
    EXPECT_EQ(drain(late, w), (std::vector<int>{1, 2, 3})) << "kept one frame boundary";

    w.resource_mut<Messages<Hit>>().update();
    // Messages survive one update but not two, so 1 to 3 are gone before 4 is written.
    w.resource_mut<Messages<Hit>>().update();
    w.write_message(Hit{4});
    EXPECT_EQ(drain(early, w), (std::vector<int>{4}));
    MessageReader<Hit> fresh;
    EXPECT_EQ(drain(fresh, w), (std::vector<int>{4})) << "older messages were dropped";
}

TEST(Messages, ReaderOfUnregisteredTypeReadsNothing) {
    World w;
    MessageReader<Hit> r;
    EXPECT_TRUE(r.read(w).empty());
}

} // namespace
