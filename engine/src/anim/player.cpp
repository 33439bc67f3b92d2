/*
 * Advances playing animations by one time step and decides at a clip's end whether they loop or
 * finish.
 */
#include "engine/anim/player.hpp"
#include <cmath>

namespace engine {

bool AnimationPlayer::all_finished() const {
    for (const auto& [index, active] : active_)
        if (!active.finished) return false;
    // Also true when nothing is playing.
    return true;
}

void advance_player(AnimationPlayer& player, const AnimationGraph& graph,
                    const Assets<AnimationClip>& clips, float dt) {
    for (auto& [index, active] : player.playing_mut()) {
        if (active.finished) continue;
        const AnimationGraphNode* node = graph.node(index);
        const AnimationClip* clip = node && node->clip ? clips.get(*node->clip) : nullptr;
        // Without a clip the clock stands still, so no playback time is lost while it is
        // unavailable.
        if (!clip) continue;
        float step = dt * active.speed;
        active.elapsed += step;
        active.seek_time += step;
        float duration = clip->duration;
        if (active.seek_time < duration) continue;
        if (active.repeat_mode == RepeatAnimation::Forever && duration > 0.0f) {
            // A long step may cover several laps: at 5 seconds into a 2-second clip, completions
            // grow by 2 and playback continues at 1.
            float laps = std::floor(active.seek_time / duration);
            active.completions += std::uint32_t(laps);
            active.seek_time -= laps * duration;
        } else {
            // A zero-length clip set to repeat forever also lands here, avoiding the division.
            active.seek_time = duration;
            active.completions += 1;
            active.finished = active.repeat_mode == RepeatAnimation::Never;
        }
    }
}

} // namespace engine
