#pragma once
// Schedule labels. A frame of App::update() runs, in order:
//   (first frame only) Startup; then state transitions — for each changed state
//   OnExit(old) then OnEnter(new), and on the first frame OnEnter(initial); then Update;
//   then Last. Each schedule run ends by applying the world's queued commands.

#include <compare>
#include <cstdint>
#include <type_traits>

#include "engine/ecs/type_id.hpp"

namespace engine {

enum class ScheduleKind : std::uint8_t { Startup, Update, Last, OnEnter, OnExit };

/// Identifies one schedule; state schedules also carry the state type and value.
struct ScheduleId {
    ScheduleKind kind = ScheduleKind::Update;
    std::uint32_t state_type = 0;
    std::int64_t state_value = 0;

    friend constexpr auto operator<=>(const ScheduleId&, const ScheduleId&) = default;
};

/// Runs once, before the first frame's state transitions.
inline constexpr ScheduleId Startup{ScheduleKind::Startup};
/// Runs every frame, after state transitions.
inline constexpr ScheduleId Update{ScheduleKind::Update};
/// Runs every frame after Update; the frame's last schedule.
inline constexpr ScheduleId Last{ScheduleKind::Last};

/// Runs when state S becomes `state` (also for the initial state on the first frame).
template <class S>
ScheduleId OnEnter(S state) {
    static_assert(std::is_enum_v<S>, "states are enums");
    return {ScheduleKind::OnEnter, detail::type_id<S>(), static_cast<std::int64_t>(state)};
}

/// Runs when state S stops being `state`.
template <class S>
ScheduleId OnExit(S state) {
    static_assert(std::is_enum_v<S>, "states are enums");
    return {ScheduleKind::OnExit, detail::type_id<S>(), static_cast<std::int64_t>(state)};
}

} // namespace engine
