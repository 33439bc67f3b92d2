/*
 * Checks how animation channels are sampled and written to transforms, without an app or asset
 * files. Small hand-made channels cover interpolation, times outside the keys, blending and
 * channels that must have no effect. The cursor and segment test compares the quick path with the
 * plain one bit for bit, while the others compare with values worked out by hand.
 */
#include "engine/anim/clip.hpp"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

// Values are four floats whatever the property: translation and scale use the first three, and a
// rotation is stored as x, y, z, w.
AnimationChannel channel(ChannelProperty p, Interpolation i, std::vector<float> t,
                         std::vector<glm::vec4> v) {
    AnimationChannel c;
    c.property = p;
    c.interpolation = i;
    c.times = std::move(t);
    c.values = std::move(v);
    return c;
}

// At 1.5, halfway from key 1 to key 2, linear gives x = 5 while step still holds 0. At 3.0,
// halfway from 2 to 4, linear gives y = 10. Exactly on a key, step already takes that key's value.
TEST(ClipSampling, LinearStepAndClampedEnds) {
    auto lin = channel(ChannelProperty::Translation, Interpolation::Linear, {1, 2, 4},
                       {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 20, 0, 0}});
    auto step = lin;
    step.interpolation = Interpolation::Step;
    struct Case {
        float t;
        glm::vec3 linear, stepped;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 0}, {0, 0, 0}},     // before the first key: first value
        {1.5f, {5, 0, 0}, {0, 0, 0}},     //
        {2.0f, {10, 0, 0}, {10, 0, 0}},   // on a key
        {3.0f, {10, 10, 0}, {10, 0, 0}},  //
        {9.0f, {10, 20, 0}, {10, 20, 0}}, // after the last key: last value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glm::vec3(sample_channel(lin, c.t)), c.linear) << c.t;
        EXPECT_EQ(glm::vec3(sample_channel(step, c.t)), c.stepped) << c.t;
    }
}

// Negating a quaternion keeps its rotation but makes the dot product with the first key negative.
// Without turning it back, the halfway pose would lie at -135 degrees instead of 45, and both x
// and y would come out negative.
TEST(ClipSampling, RotationSlerpsAlongTheShorterArc) {
    float s = std::sqrt(0.5f);
    // 0 to 90 degrees about z; the second key is stored negated (same rotation, far hemisphere).
    auto rot = channel(ChannelProperty::Rotation, Interpolation::Linear, {0, 1},
                       {{0, 0, 0, 1}, {0, 0, -s, -s}});
    glm::vec4 half = sample_channel(rot, 0.5f);
    // The glm::quat constructor takes w first, while the sampled vector holds it last.
    glm::quat q(half.w, half.x, half.y, half.z);
    glm::vec3 x = q * glm::vec3(1, 0, 0);
    EXPECT_NEAR(x.x, std::cos(glm::radians(45.0f)), 1e-5f);
    EXPECT_NEAR(x.y, std::sin(glm::radians(45.0f)), 1e-5f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
}

// Key cursors and precomputed rotation segments are shortcuts: every sample must be bit for
// bit the one the plain search and slerp give, whatever order the times come in.
TEST(ClipSampling, CursorsAndSegmentsGiveExactlyThePlainSamples) {
    const float s = std::sqrt(0.5f);
    AnimationClip clip;
    // Two keys share the time 0.1, which makes a segment of zero length that must not upset the
    // division by its duration.
    clip.channels.push_back(channel(ChannelProperty::Rotation, Interpolation::Linear,
                                    {0.0f, 0.1f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f},
                                    {{0, 0, 0, 1},
                                     {0, 0, 0.0003f, 0.99999995f}, // nearly equal: linear
                                     {0, 0.6f, 0, 0.8f},
                                     {0, 0, -s, -s}, // the far hemisphere: turned back
                                     {0, 0, s, s},   // equal to the key before
                                     {0.5f, 0.5f, 0.5f, 0.5f},
                                     {-0.5f, -0.5f, -0.5f, 0.5f}}));
    clip.channels.push_back(channel(ChannelProperty::Translation, Interpolation::Linear,
                                    {0.0f, 0.3f, 1.0f},
                                    {{0, 0, 0, 0}, {1, 2, 3, 0}, {-1, 0, 5, 0}}));
    clip.channels.push_back(channel(ChannelProperty::Rotation, Interpolation::Step, {0.0f, 0.5f},
                                    {{0, 0, 0, 1}, {0, 1, 0, 0}}));
    const ClipSegments segments = segments_of(clip);
    // Seven keys make six segments. The translation channel has none, since the precomputed form
    // is for rotations.
    ASSERT_EQ(segments[0].size(), 6u);
    EXPECT_TRUE(segments[1].empty());
    // Forward in small steps, backward, jumps, on keys, and past both ends.
    std::vector<float> times;
    for (float t = -0.1f; t < 1.2f; t += 0.0137f)
        times.push_back(t);
    for (float t = 1.1f; t > -0.1f; t -= 0.031f)
        times.push_back(t);
    for (float t : {0.1f, 0.0f, 1.0f, 0.25f, 0.75f, 0.5f, 0.1f, 2.0f, -1.0f})
        times.push_back(t);
    for (std::size_t c = 0; c < clip.channels.size(); ++c) {
        // One cursor is carried through all the times, so after a jump or a backward step it
        // starts from a stale position and still has to lead to the right key.
        std::uint32_t cursor = 0;
        for (float t : times) {
            for (float blend : {1.0f, 0.4f}) {
                Transform plain, fast;
                // Starting from a turned rotation makes the 0.4 blend depend on the old value, so
                // a difference in the blending would show as well.
                plain.rotation = fast.rotation = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
                apply_channel(clip.channels[c], t, blend, plain);
                std::uint32_t at = cursor;
                apply_channel(clip.channels[c], t, blend, fast, at, &segments[c]);
                // Comparing bytes is stricter than comparing floats: even 0 and -0 count as
                // different.
                EXPECT_EQ(std::memcmp(&plain, &fast, sizeof plain), 0) << c << " at " << t;
                cursor = at;
            }
            const glm::vec4 plain = sample_channel(clip.channels[c], t);
            const glm::vec4 found = sample_channel(clip.channels[c], t, cursor);
            EXPECT_EQ(std::memcmp(&plain, &found, sizeof plain), 0) << c << " at " << t;
        }
    }
}

// Halfway through, translation 0 to 2 gives 1 and scale 1 to 3 gives 2. Node 1 begins with a
// rotation that no channel targets, so an unwanted write would show, and node 0 must stay at its
// default.
TEST(ClipSampling, PoseNodesWritesOnlyTargetedProperties) {
    AnimationClip clip;
    auto t = channel(ChannelProperty::Translation, Interpolation::Linear, {0, 1},
                     {{0, 0, 0, 0}, {2, 0, 0, 0}});
    t.target_node = 1;
    auto sc = channel(ChannelProperty::Scale, Interpolation::Linear, {0, 1},
                      {{1, 1, 1, 0}, {3, 3, 3, 0}});
    sc.target_node = 1;
    auto stray = t;
    stray.target_node = 9; // out of range: skipped
    clip.channels = {t, sc, stray};
    std::vector<Transform> nodes(2);
    nodes[1].rotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    pose_nodes(clip, 0.5f, nodes);
    EXPECT_EQ(nodes[1].translation, glm::vec3(1, 0, 0));
    EXPECT_EQ(nodes[1].scale, glm::vec3(2, 2, 2));
    EXPECT_EQ(nodes[1].rotation, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    EXPECT_EQ(nodes[0], Transform{});
    EXPECT_FLOAT_EQ(clip_duration(clip), 1.0f);
}

// The result is old + (sample - old) * blend, here 0 + (4 - 0) * 0.25 = 1. With a single key, that
// key's value is the sample.
TEST(ClipSampling, BlendMixesIntoTheCurrentValue) {
    auto t = channel(ChannelProperty::Translation, Interpolation::Linear, {0}, {{4, 0, 0, 0}});
    Transform target;
    apply_channel(t, 0.0f, 0.25f, target);
    EXPECT_EQ(target.translation, glm::vec3(1, 0, 0));
}

// A channel without keys has no value to give, so even a full blend of 1 must write nothing.
TEST(ClipSampling, EmptyChannelLeavesTheTargetAlone) {
    AnimationChannel empty;
    Transform target = Transform::from_xyz(1, 2, 3);
    apply_channel(empty, 0.5f, 1.0f, target);
    EXPECT_EQ(target, Transform::from_xyz(1, 2, 3));
}

} // namespace
} // namespace engine
