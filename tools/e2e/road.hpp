#pragma once
// The road the end-to-end run plays, step by step, from the title screen through the HUD.
//
// Each step is a function: it waits for its screen, acts as a player would, and proves what it
// did at chosen pixels of the real window (placed by the layout twin) or in the server's record
// of the requests it received and applied. Each step saves its picture as NN-name.png.

#include "launch.hpp"

#include <filesystem>

namespace e2e {

// Plays the whole road with `programs`; pictures and the run's files go under `artifacts`.
// Throws Failure on the first step that does not reach its state.
void play(const Programs& programs, const std::filesystem::path& artifacts);

} // namespace e2e
