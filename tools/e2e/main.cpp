// brimlow-e2e: the end-to-end run. Starts the development server and the real game executable
// on the current X display (run it under its own Xvfb), then plays as a player would with real
// X input events (xdotool): from the title screen into the game, then the HUD: inventory and
// player window, buying from the vendor, equipping and unequipping, pressing the mob catalogue
// over the player window, eating, chatting, targeting a mob, and pressing the pause menu over the
// world. Every step waits for its screen and checks it at chosen pixels or in the
// server's record; each saves its picture (ImageMagick's `import`) in the artifacts folder.
//
//   brimlow-e2e <game> <brimlow-devserver> <artifacts folder> [launcher words...]
//
// The launcher words start the game, e.g. `wine` for brimlow.exe.

#include "failure.hpp"
#include "launch.hpp"
#include "road.hpp"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: brimlow-e2e <game> <brimlow-devserver> <artifacts> "
                             "[launcher words...]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    e2e::Programs programs;
    programs.game = fs::absolute(argv[1]);
    programs.server = fs::absolute(argv[2]);
    for (int i = 4; i < argc; ++i)
        programs.game_launcher.emplace_back(argv[i]);
    const fs::path artifacts = fs::absolute(argv[3]);
    std::error_code ec;
    fs::create_directories(artifacts, ec);
    try {
        e2e::play(programs, artifacts);
    } catch (const e2e::Failure& f) {
        std::fprintf(stderr, "e2e: FAILED: %s\n", f.what.c_str());
        return 1;
    }
    e2e::log("passed");
    return 0;
}
