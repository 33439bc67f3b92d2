/*
 * Samples the keyframed channels of an animation clip and blends the results into node transforms.
 * A sampler clamps the time to the key range, finds the pair of keys around it and leaves the
 * value between them to between(), which holds, mixes or slerps by channel kind; blend_into() then
 * writes it to translation, scale or rotation. Two shortcuts serve repeated sampling: a cursor
 * that remembers the last segment found, and rotation constants that segments_of() works out
 * ahead. Both belong to one channel, and the constants must be rebuilt when its keys change. Key
 * times are expected in ascending order.
 */
#include "engine/anim/clip.hpp"
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Keys hold x, y, z, w, while this glm constructor takes w first, so the order must change here
// and back again in from_quat.
glm::quat to_quat(glm::vec4 v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 from_quat(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}

// Spherical interpolation along the shorter arc, normalised against drift in the keys.
glm::vec4 slerp_xyzw(glm::vec4 a, glm::vec4 b, float f) {
    glm::quat qa = to_quat(a), qb = to_quat(b);
    // q and -q are the same rotation, so flipping one end changes only the route: a dot of -0.5
    // means 120 degrees between the quaternions, and after the flip it is 0.5, or 60 degrees.
    if (glm::dot(qa, qb) < 0.0f) qb = -qb;
    return from_quat(glm::normalize(glm::slerp(qa, qb, f)));
}

// The segment constants of keys a and b, as slerp_xyzw (and glm::slerp within it) finds them.
RotationSegment segment_of(glm::vec4 a, glm::vec4 b) {
    const glm::quat qa = to_quat(a);
    glm::quat qb = to_quat(b);
    if (glm::dot(qa, qb) < 0.0f) qb = -qb;
    RotationSegment s;
    s.to = from_quat(qb);
    // glm::slerp's own steps: qb is on the shorter arc already, so it turns nothing more.
    const float cos_theta = glm::dot(qa, qb);
    // Nearly equal keys are mixed linearly, because the sine of their angle approaches zero and
    // slerp_segment would divide by it.
    s.linear = !(cos_theta < 0.0f) && cos_theta > 1.0f - glm::epsilon<float>();
    if (cos_theta < 0.0f) {
        // Only a NaN key gets here; leave it to the plain path.
        s.linear = false;
        s.angle = std::numeric_limits<float>::quiet_NaN();
        return s;
    }
    if (!s.linear) {
        // A NaN cosine gives a NaN angle, which between() takes as the sign to use slerp_xyzw
        // instead.
        s.angle = std::acos(cos_theta);
        s.sin_angle = std::sin(s.angle);
    }
    return s;
}

// slerp_xyzw(a, b, f) from b's segment constants.
glm::vec4 slerp_segment(glm::vec4 a, const RotationSegment& s, float f) {
    const glm::quat x = to_quat(a);
    const glm::quat z = to_quat(s.to);
    if (s.linear)
        return from_quat(glm::normalize(glm::quat(glm::mix(x.w, z.w, f), glm::mix(x.x, z.x, f),
                                                  glm::mix(x.y, z.y, f), glm::mix(x.z, z.z, f))));
    // The weights are sin((1-f)*angle) and sin(f*angle) over sin(angle). At f = 0 they are 1 and
    // 0; for 60 degrees and f = 0.5 both are 0.5 / 0.866, about 0.577.
    return from_quat(glm::normalize(
        (std::sin((1.0f - f) * s.angle) * x + std::sin(f * s.angle) * z) / s.sin_angle));
}

} // namespace

namespace {

// The value between keys `prev` and `prev + 1` at `t`, which lies between their times.
glm::vec4 between(const AnimationChannel& channel, std::size_t prev, float t,
                  const std::vector<RotationSegment>* segments = nullptr) {
    const std::size_t next = prev + 1;
    // A step channel holds the earlier key's value until the next key's time is reached.
    if (channel.interpolation == Interpolation::Step) return channel.values[prev];
    const auto& times = channel.times;
    float span = times[next] - times[prev];
    // With keys at 2 and 4, t = 2.5 gives f = 0.25. Keys that share a time would divide by zero,
    // so they yield the earlier value.
    float f = span > 0.0f ? (t - times[prev]) / span : 0.0f;
    if (channel.property == ChannelProperty::Rotation) {
        // The constants are optional: a missing list, one too short for this segment or a NaN
        // angle falls back to the full computation.
        if (segments && prev < segments->size() && !std::isnan((*segments)[prev].angle))
            return slerp_segment(channel.values[prev], (*segments)[prev], f);
        return slerp_xyzw(channel.values[prev], channel.values[next], f);
    }
    return glm::mix(channel.values[prev], channel.values[next], f);
}

} // namespace

// Samples without any memory between calls, by binary search. Times outside the keys clamp to the
// first or last value, and a channel without keys gives a zero vector.
glm::vec4 sample_channel(const AnimationChannel& channel, float t) {
    const auto& times = channel.times;
    // Only keys that have both a time and a value count, so arrays of unequal length are not read
    // past the shorter one.
    std::size_t n = std::min(times.size(), channel.values.size());
    if (n == 0) return glm::vec4(0.0f);
    if (n == 1 || t <= times.front()) return channel.values.front();
    if (t >= times[n - 1]) return channel.values[n - 1];
    // First key strictly after t; the segment is [next - 1, next].
    std::size_t next =
        std::size_t(std::upper_bound(times.begin(), times.begin() + n, t) - times.begin());
    // A time exactly on a key belongs to the segment that starts there: for times 0, 1, 2 and t =
    // 1, next is 2 and the segment is [1, 2] with f = 0.
    return between(channel, next - 1, t);
}

namespace {

// Gives the same clamping as sample_channel without a cursor. The cursor is just a hint: it is
// checked against n and the key times before use, so a stale one costs a search, not a wrong
// value. Clamped samples leave it untouched.
glm::vec4 sample_at(const AnimationChannel& channel, float t, std::uint32_t& cursor,
                    const std::vector<RotationSegment>* segments) {
    const auto& times = channel.times;
    std::size_t n = std::min(times.size(), channel.values.size());
    if (n == 0) return glm::vec4(0.0f);
    if (n == 1 || t <= times.front()) return channel.values.front();
    if (t >= times[n - 1]) return channel.values[n - 1];
    // The segment [prev, prev + 1] with times[prev] <= t < times[prev + 1]; with ascending keys
    // it is unique, so the last one found (or the one after it) is tried before searching.
    std::size_t prev = cursor;
    if (!(prev + 1 < n && times[prev] <= t && t < times[prev + 1])) {
        // Forward playback in small steps usually crosses into the very next segment, which this
        // finds without a search.
        ++prev;
        if (!(prev + 1 < n && times[prev] <= t && t < times[prev + 1])) {
            prev =
                std::size_t(std::upper_bound(times.begin(), times.begin() + n, t) - times.begin()) -
                1;
        }
    }
    cursor = static_cast<std::uint32_t>(prev);
    return between(channel, prev, t, segments);
}

} // namespace

glm::vec4 sample_channel(const AnimationChannel& channel, float t, std::uint32_t& cursor) {
    return sample_at(channel, t, cursor, nullptr);
}

// Returns one list per channel, at the same index as in clip.channels. Channels that are not
// rotations keep an empty list; a rotation channel with n usable keys gets n - 1 segments, so
// entry k spans keys k and k + 1.
ClipSegments segments_of(const AnimationClip& clip) {
    ClipSegments out(clip.channels.size());
    for (std::size_t c = 0; c < clip.channels.size(); ++c) {
        const AnimationChannel& ch = clip.channels[c];
        if (ch.property != ChannelProperty::Rotation) continue;
        const std::size_t n = std::min(ch.times.size(), ch.values.size());
        // Written as k + 1 < n because n - 1 would wrap around for an empty channel.
        for (std::size_t k = 0; k + 1 < n; ++k)
            out[c].push_back(segment_of(ch.values[k], ch.values[k + 1]));
    }
    return out;
}

namespace {

// Moves one part of the target from its current value towards v: blend 0 keeps the old value and 1
// replaces it. Applying several channels in turn therefore depends on their order.
void blend_into(const AnimationChannel& channel, glm::vec4 v, float blend, Transform& target) {
    switch (channel.property) {
    case ChannelProperty::Translation:
        target.translation = glm::mix(target.translation, glm::vec3(v), blend);
        break;
    case ChannelProperty::Scale:
        target.scale = glm::mix(target.scale, glm::vec3(v), blend);
        break;
    case ChannelProperty::Rotation:
        // At full blend the sample is taken as it is, so the target's earlier rotation has no
        // influence.
        target.rotation =
            to_quat(blend >= 1.0f ? v : slerp_xyzw(from_quat(target.rotation), v, blend));
        break;
    }
}

} // namespace

void apply_channel(const AnimationChannel& channel, float t, float blend, Transform& target) {
    glm::vec4 v = sample_channel(channel, t);
    // An empty channel sampled as zero; writing that would, for instance, collapse the scale, so
    // the target is left alone.
    if (channel.times.empty() || channel.values.empty()) return;
    blend_into(channel, v, blend, target);
}

// The cursor and segments must belong to this same channel, since neither is checked against it
// beyond its bounds.
void apply_channel(const AnimationChannel& channel, float t, float blend, Transform& target,
                   std::uint32_t& cursor, const std::vector<RotationSegment>* segments) {
    if (channel.times.empty() || channel.values.empty()) return;
    blend_into(channel, sample_at(channel, t, cursor, segments), blend, target);
}

// Overwrites the parts that the clip animates. Other parts keep what the caller put in nodes, and
// channels aimed past its end are skipped.
void pose_nodes(const AnimationClip& clip, float t, std::vector<Transform>& nodes) {
    for (const auto& channel : clip.channels)
        if (channel.target_node < nodes.size())
            apply_channel(channel, t, 1.0f, nodes[channel.target_node]);
}

// Takes the last key of each channel as its latest, which relies on ascending times. A clip
// without keys lasts 0.
float clip_duration(const AnimationClip& clip) {
    float d = 0.0f;
    for (const auto& channel : clip.channels)
        if (!channel.times.empty()) d = std::max(d, channel.times.back());
    return d;
}

} // namespace engine
