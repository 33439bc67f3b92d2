#pragma once
// One log line per kind of excess.
//
// What: when a server sends past one of the client's bounds (a frame over the cap, a message
// over its memory budget, too many entities, effects, rows or chat lines, a text longer than
// is shown), the excess is dropped or cut without notice to the player, and the first time
// each kind happens a warning goes to the log (module "bounds"); later ones pass silently, so
// a hostile server cannot flood the log either.
// Use: `log_excess(world, Excess::Entities, "...")` from systems; code without a world keeps
// its own ExcessLog (NetClient does).

#include "engine/ecs/world.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace client::bounds {

enum class Excess : std::uint8_t {
    FrameTooLarge,
    MessageOverBudget,
    Entities,
    Effects,
    ListRows,
    ChatLines,
    LongText,
};
inline constexpr std::size_t excess_kinds = 7;

// Which kinds have been logged.
struct ExcessLog {
    std::array<bool, excess_kinds> logged{};
};

// Logs `text` as a warning the first time `kind` is noted in `log`.
void log_excess(ExcessLog& log, Excess kind, std::string_view text);
// The same with the world's ExcessLog resource, created when missing.
void log_excess(engine::World& world, Excess kind, std::string_view text);

} // namespace client::bounds
