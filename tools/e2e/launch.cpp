/*
 * Builds the command lines, starts each program as a forked child and finds the game's window. A
 * Child holds its process id until running() sees the end through a non-blocking wait; that same
 * call reaps the process and keeps its wait status. stop() and state() both ask running() first,
 * so they act on the present state.
 */
#include "launch.hpp"

#include "failure.hpp"
#include "screen.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> game_command(const Programs& p) {
    std::vector<std::string> argv = p.game_launcher;
    argv.push_back(p.game.string());
    return argv;
}

std::vector<std::string> server_command(const Programs& p, std::uint16_t port, std::uint64_t seed,
                                        const std::filesystem::path& record) {
    return {p.server.string(),    std::to_string(port), "--seed",
            std::to_string(seed), "--record",           record.string()};
}

Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    if (argv.empty()) fail("nothing to start");
    pid_ = fork();
    if (pid_ < 0) fail("fork failed");
    if (pid_ == 0) {
        std::error_code ec;
        std::filesystem::current_path(cwd, ec);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null. The other pointers borrow from argv,
        // which must stay alive until the call.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; state() then reports code 127.
        _exit(127);
    }
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // Gives 0 while the child lives and its id once it has ended. The id is then dropped, since
    // the system may reuse it for another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = status;
        return false;
    }
    return true;
}

void Child::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    const auto until = Clock::now() + 2s;
    while (Clock::now() < until && running())
        std::this_thread::sleep_for(20ms);
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

std::string Child::state() {
    if (running()) return "still running";
    if (WIFSIGNALED(status_)) {
        const char* name = strsignal(WTERMSIG(status_));
        return "ended by signal " + std::to_string(WTERMSIG(status_)) + " (" + (name ? name : "?") +
               ")";
    }
    return "exited with code " + std::to_string(WEXITSTATUS(status_));
}

std::string game_window(Child& game) {
    std::string id;
    wait_for("the game's window", [&]() -> std::optional<std::string> {
        if (!game.running()) fail("the game exited at start-up");
        auto out =
            shell("timeout 2 xdotool search --onlyvisible --name '^BrimlowGame \\(build 33\\)$'");
        if (!out || out->empty()) return "no window titled \"BrimlowGame (build 33)\"";
        // xdotool prints one id per line; the first is taken.
        id = out->substr(0, out->find('\n'));
        return std::nullopt;
    });
    return id;
}

} // namespace e2e
