#pragma once
// Runs one hostile case against the whole client, headless, over real loopback TCP.
//
// Builds the game app as start-up does (no frame limit), connects its NetClient to a scripted
// server, brings it to the case's screen (for the game screen with a small real world loaded
// first), then sends the case's burst from a thread while stepping frames, and ends with a
// ConnectOk as a marker: the run is over once the marker has been applied or the connection
// is gone, and a few more frames have run. Heap figures come from heap_probe.hpp, frame times
// are CPU time of the thread that steps the app.

#include "devserver/hostile_cases.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace devserver {

struct HostileOutcome {
    bool reached_screen = false;
    bool marker_applied = false;  // the burst went through with the connection kept
    bool connection_kept = false; // still connected at the end
    int frames = 0;               // frames stepped from the first byte sent to the end
    double longest_frame_cpu = 0.0;
    std::optional<std::int64_t> peak_heap_growth;  // over the heap in use before sending
    std::optional<std::int64_t> final_heap_growth; // after the last frame
    std::string notice;                            // the session's notice at the end
};

struct HostileRunConfig {
    std::filesystem::path asset_root;
    // Longest wait for the marker or the connection's end, in wall time.
    std::chrono::seconds deadline{60};
    // Frames run after that (60 frames make one second of game time).
    int settle_frames = 90;
};

HostileOutcome run_hostile_case(const HostileCase& c, const HostileRunConfig& config);

} // namespace devserver
