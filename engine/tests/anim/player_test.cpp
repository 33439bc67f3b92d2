/*
 * Plays clips through an AnimationPlayer over a small AnimationGraph and checks the clock of each
 * playing node. The fixture puts a 1 s and a 2 s clip under the graph root; a test starts a node,
 * steps time with advance_player and reads seek_time, completions or is_finished back from the
 * player. Time moves only through those calls, so the expected values are plain sums of the steps.
 */
#include "engine/anim/player.hpp"
#include <gtest/gtest.h>

namespace engine {
namespace {

struct PlayerFixture : ::testing::Test {
    PlayerFixture() {
        AnimationClip one;
        one.duration = 1.0f;
        AnimationClip two;
        two.duration = 2.0f;
        walk = graph.add_clip(clips.add(one), 1.0f, graph.root());
        attack = graph.add_clip(clips.add(two), 1.0f, graph.root());
    }
    Assets<AnimationClip> clips;
    AnimationGraph graph;
    AnimationNodeIndex walk = 0, attack = 0;
    AnimationPlayer player;
};

TEST_F(PlayerFixture, GraphNodesAreNumberedUnderTheRoot) {
    EXPECT_EQ(walk, 1u);
    EXPECT_EQ(attack, 2u);
    EXPECT_EQ(graph.node(walk)->parent, graph.root());
    EXPECT_EQ(graph.node(9), nullptr);
    // Handle 77 names no stored clip, which does not matter here: the weight comes from the graph
    // alone, 0.5 times walk's 1.0.
    auto half = graph.add_clip(Handle<AnimationClip>{77}, 0.5f, walk);
    EXPECT_FLOAT_EQ(graph.effective_weight(half), 0.5f);
}

TEST_F(PlayerFixture, OnceStopsAtTheEndAndIsFinished) {
    player.start(attack);
    advance_player(player, graph, clips, 1.5f);
    EXPECT_FALSE(player.animation(attack)->is_finished());
    EXPECT_FLOAT_EQ(player.animation(attack)->seek_time, 1.5f);
    // 1.5 s + 1.0 s = 2.5 s overshoots the 2 s clip, so the seek time must be held at 2.0.
    advance_player(player, graph, clips, 1.0f);
    EXPECT_TRUE(player.animation(attack)->is_finished());
    EXPECT_FLOAT_EQ(player.animation(attack)->seek_time, 2.0f);
    EXPECT_TRUE(player.all_finished());
}

TEST_F(PlayerFixture, RepeatWrapsForever) {
    player.start(walk).repeat();
    // Five steps of 0.75 s make 3.75 s: three full passes and 0.75 s of the fourth.
    for (int i = 0; i < 5; ++i)
        advance_player(player, graph, clips, 0.75f);
    const ActiveAnimation* a = player.animation(walk);
    EXPECT_FALSE(a->is_finished());
    EXPECT_NEAR(a->seek_time, 0.75f, 1e-5f); // 3.75 s into a 1 s clip
    EXPECT_EQ(a->completions, 3u);
    EXPECT_FLOAT_EQ(a->elapsed, 3.75f);
}

TEST_F(PlayerFixture, StopAllAndRestart) {
    player.start(walk).repeat();
    player.start(attack);
    advance_player(player, graph, clips, 0.5f);
    player.stop_all();
    EXPECT_FALSE(player.is_playing(walk));
    EXPECT_FALSE(player.is_playing(attack));
    // Starting again begins at zero and plays once unless told to repeat.
    player.start(walk);
    advance_player(player, graph, clips, 0.5f);
    EXPECT_FLOAT_EQ(player.animation(walk)->seek_time, 0.5f);
    EXPECT_EQ(player.animation(walk)->repeat_mode, RepeatAnimation::Never);
    // start on a playing node restarts it; play keeps it.
    player.play(walk);
    EXPECT_FLOAT_EQ(player.animation(walk)->seek_time, 0.5f);
    player.start(walk);
    EXPECT_FLOAT_EQ(player.animation(walk)->seek_time, 0.0f);
}

TEST_F(PlayerFixture, ClipNotLoadedYetWaitsAtTheStart) {
    // No clip is stored under handle 999, so its length is unknown: time must stand still and
    // sampling must skip the node.
    auto later = graph.add_clip(Handle<AnimationClip>{999}, 1.0f, graph.root());
    player.start(later);
    advance_player(player, graph, clips, 0.5f);
    EXPECT_FLOAT_EQ(player.animation(later)->seek_time, 0.0f);
    int samples = 0;
    for_each_sample(player, graph, clips, [&](const AnimationClip&, float, float) { ++samples; });
    EXPECT_EQ(samples, 0);
}

} // namespace
} // namespace engine
