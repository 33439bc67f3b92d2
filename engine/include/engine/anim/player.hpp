#pragma once
// The animation player: which nodes of its graph play, where each one stands in its clip, and
// whether it repeats. `start` (re)starts a node from the beginning, playing once until `repeat`
// is called on the returned animation; `stop_all` stops everything. `advance_player` moves the
// clocks by a frame's delta; posing (writing the sampled transforms) is a separate step, so the
// player itself knows nothing about entities.
#include "engine/anim/graph.hpp"
#include <map>

namespace engine {

enum class RepeatAnimation : std::uint8_t { Never, Forever };

struct ActiveAnimation {
    float seek_time = 0.0f; // position in the clip, seconds
    float elapsed = 0.0f;   // time played since the start, seconds
    float speed = 1.0f;
    float weight = 1.0f;
    RepeatAnimation repeat_mode = RepeatAnimation::Never;
    std::uint32_t completions = 0; // times the clip reached its end
    bool finished = false;         // a once-only clip that reached its end

    // Makes the animation repeat forever.
    ActiveAnimation& repeat() {
        repeat_mode = RepeatAnimation::Forever;
        finished = false;
        return *this;
    }
    ActiveAnimation& set_repeat(RepeatAnimation mode) {
        repeat_mode = mode;
        return *this;
    }
    // Moves to `t` seconds into the clip.
    ActiveAnimation& seek_to(float t) {
        seek_time = t;
        return *this;
    }
    bool is_finished() const { return finished; }
};

class AnimationPlayer {
public:
    // Starts `node` from the beginning (restarting it if it plays); plays once by default.
    ActiveAnimation& start(AnimationNodeIndex node) {
        return active_.insert_or_assign(node, ActiveAnimation{}).first->second;
    }
    // Starts `node` unless it already plays; returns its animation either way.
    ActiveAnimation& play(AnimationNodeIndex node) { return active_[node]; }
    void stop(AnimationNodeIndex node) { active_.erase(node); }
    void stop_all() { active_.clear(); }

    bool is_playing(AnimationNodeIndex node) const { return active_.count(node) != 0; }
    const ActiveAnimation* animation(AnimationNodeIndex node) const {
        auto it = active_.find(node);
        return it == active_.end() ? nullptr : &it->second;
    }
    ActiveAnimation* animation_mut(AnimationNodeIndex node) {
        auto it = active_.find(node);
        return it == active_.end() ? nullptr : &it->second;
    }
    // True when nothing plays or every playing animation has finished.
    bool all_finished() const;
    const std::map<AnimationNodeIndex, ActiveAnimation>& playing() const { return active_; }
    std::map<AnimationNodeIndex, ActiveAnimation>& playing_mut() { return active_; }

private:
    std::map<AnimationNodeIndex, ActiveAnimation> active_; // ordered: stable blend order
};

// Moves every playing animation of `player` on by `dt` seconds: repeating ones wrap around the
// clip's duration, once-only ones stop at the end and are marked finished. Animations whose clip
// is not loaded yet wait at their start.
void advance_player(AnimationPlayer& player, const AnimationGraph& graph,
                    const Assets<AnimationClip>& clips, float dt);

// Calls `fn(clip, seek_time, weight)` for each playing animation with a loaded clip and a
// positive effective weight, in node order.
template <class F>
void for_each_sample(const AnimationPlayer& player, const AnimationGraph& graph,
                     const Assets<AnimationClip>& clips, F&& fn) {
    for (const auto& [index, active] : player.playing()) {
        const AnimationGraphNode* node = graph.node(index);
        if (!node || !node->clip) continue;
        const AnimationClip* clip = clips.get(*node->clip);
        float weight = active.weight * graph.effective_weight(index);
        if (clip && weight > 0.0f) fn(*clip, active.seek_time, weight);
    }
}

} // namespace engine
