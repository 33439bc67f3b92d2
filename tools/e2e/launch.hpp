#pragma once
// How the end-to-end run starts the programs it tests: the one place that knows their paths,
// their arguments and the command in front of the game (none natively; "wine" for brimlow.exe).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct Programs {
    std::filesystem::path game;             // brimlow, or brimlow.exe
    std::vector<std::string> game_launcher; // words before the game's path, e.g. {"wine"}
    std::filesystem::path server;           // brimlow-devserver
};

// The game's command line.
std::vector<std::string> game_command(const Programs& p);
// The development server's command line: on `port`, with a fixed seed and its request record.
std::vector<std::string> server_command(const Programs& p, std::uint16_t port, std::uint64_t seed,
                                        const std::filesystem::path& record);

// A started program, stopped (TERM, then KILL after a grace period) when the guard goes.
class Child {
public:
    // Starts argv[0] (searched on PATH when it has no slash) in `cwd`.
    Child(const std::vector<std::string>& argv, const std::filesystem::path& cwd);
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True while the program runs.
    bool running();
    // Asks the program to end and reaps it; forces it after two seconds.
    void stop();
    // Its process id until it has been seen to end, then -1.
    pid_t pid() const { return pid_; }
    // "still running", or how it ended: its exit code or the signal that ended it.
    std::string state();

private:
    pid_t pid_ = -1;
    int status_ = 0; // wait status, once it has been seen to end
};

// Waits for the game's window to show and returns its X id; fails when the game exits first.
std::string game_window(Child& game);

} // namespace e2e
