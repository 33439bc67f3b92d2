#pragma once
// What a hostile server sends: well-formed messages that each cost the client far more than
// their wire size if nothing bounds them, for the bounds test and the hostile-server tool.
//
// Each case names the screen the client shows when the bytes arrive and builds one burst of
// frames (length prefix included). Sizes follow the measurements that motivated the bounds;
// the "at cap" cases are the same shapes cut to the client's frame cap, so the decoder's
// budget, not the frame cap, is what stops them.

#include "proto/wire.hpp"
#include "state/app_state.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct HostileCase {
    std::string_view name;
    std::string_view what;
    client::state::AppState screen;
    // Most heap growth the bounded client may show while the case runs, in bytes: 32 MiB (a
    // frame at the cap in the receive buffer, one decoded message within its budget, and what
    // the client keeps of it), 64 MiB where the case also fills the world with the most
    // entities it makes.
    std::size_t heap_bound = 0;
    // The burst is sent this many times, `interval` apart.
    int repeats = 1;
    std::chrono::milliseconds interval{0};
    std::function<shared::proto::Bytes()> burst;
};

// The account and character the hostile run logs in as; its own character's key is
// "hostile:hero".
inline constexpr std::string_view hostile_account = "hostile";
inline constexpr std::string_view hostile_character = "hero";
inline constexpr std::string_view hostile_char_key = "hostile:hero";

// Every case, in the order of the table that motivated them.
const std::vector<HostileCase>& hostile_cases();

// A small world as a real server sends it: the own character, a dozen mobs, a vendor and a few
// chat lines (one frame).
shared::proto::Bytes legit_world_frame();

} // namespace devserver
