#pragma once
// Skeletal animation clips and their sampling.
//
// A clip is a set of keyframe channels, each driving the translation, rotation or scale of one
// node. A channel names its node twice: by index in the file it came from (for posing plain node
// arrays) and by the name path from the animated root down to the node, both ends included (for
// finding entities in a spawned scene). Sampling clamps to the first and last keys; looping is
// the player's business, not the clip's. Cubic-spline keys are kept as their values and sampled
// linearly. Morph-target weights are not animated.
#include "engine/core/transform.hpp"
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class ChannelProperty : std::uint8_t { Translation, Rotation, Scale };
enum class Interpolation : std::uint8_t { Linear, Step };

struct AnimationChannel {
    std::uint32_t target_node = 0;        // node index in the source file
    std::vector<std::string> target_path; // names from the animated root to the target
    ChannelProperty property = ChannelProperty::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;      // ascending key times in seconds
    std::vector<glm::vec4> values; // one per key: xyz for vectors, xyzw for rotations
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationChannel> channels;
    float duration = 0.0f; // the last key time over all channels
};

// The channel's value at time `t` (clamped to its keys); rotations as a unit quaternion in xyzw.
// A channel without keys gives the zero vector.
glm::vec4 sample_channel(const AnimationChannel& channel, float t);
// The same value, starting the key search at `cursor` (the segment found last time) and leaving
// the segment found there: clips played forward find their key at once. Any cursor value works.
glm::vec4 sample_channel(const AnimationChannel& channel, float t, std::uint32_t& cursor);

// What sampling a rotation channel between two keys needs beyond the keys: the second key turned
// onto the shorter arc and, unless the keys lie too close for it, the angle between them and its
// sine. Worked out once per clip (segments_of), they make a sample cost two sines instead of an
// arc cosine and three, with exactly the same result.
struct RotationSegment {
    glm::vec4 to{0.0f};     // the later key, negated when that is the shorter way (xyzw)
    float angle = 0.0f;     // acos of the keys' dot product
    float sin_angle = 0.0f; // sin(angle)
    bool linear = false;    // the keys are nearly equal: interpolated linearly
};
// Per channel of a clip: its rotation segments (key i to key i + 1), empty for other channels.
using ClipSegments = std::vector<std::vector<RotationSegment>>;
ClipSegments segments_of(const AnimationClip& clip);

// Blends the channel's value at `t` into `target` with factor `blend` in [0, 1] (1 replaces).
void apply_channel(const AnimationChannel& channel, float t, float blend, Transform& target);
// The same, with a key cursor as in sample_channel, and for a rotation channel optionally its
// segments from segments_of (null: worked out on the spot).
void apply_channel(const AnimationChannel& channel, float t, float blend, Transform& target,
                   std::uint32_t& cursor, const std::vector<RotationSegment>* segments = nullptr);

// Sets every channel's target in `nodes` (indexed by the file's node index) to the clip at `t`;
// channels whose node index is out of range are skipped.
void pose_nodes(const AnimationClip& clip, float t, std::vector<Transform>& nodes);

// The duration of a clip from its channels' last keys.
float clip_duration(const AnimationClip& clip);

} // namespace engine
