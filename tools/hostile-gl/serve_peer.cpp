/*
 * Runs the server as a forked child with a pipe to its input and another from its output. A reader
 * thread splits the output into lines and stores them under a lock; the queries work on copies of
 * that list, so a waiting caller polls without holding up the reader. The constructor returns only
 * once the port is known.
 */
#include "serve_peer.hpp"

#include "failure.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace hostile_gl {

using namespace std::chrono_literals;

ServePeer::ServePeer(const std::filesystem::path& exe, const std::string& case_name) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) e2e::fail("no pipes for the server");
    pid_ = fork();
    if (pid_ < 0) e2e::fail("fork failed");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // The child must drop its copy of in[1], or its input would never reach end of file when
        // the parent closes to_.
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        execl(exe.c_str(), exe.c_str(), "--serve", case_name.c_str(), "--port", "0", nullptr);
        _exit(127);
    }
    close(in[0]);
    // With the parent's write end closed, read_lines sees end of file once the server exits, which
    // lets the destructor join.
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    reader_ = std::thread([this] { read_lines(); });
    std::string port;
    e2e::wait_for("the server listening", [&]() -> std::optional<std::string> {
        for (const auto& l : lines()) {
            if (l.rfind("listening ", 0) == 0) {
                // "listening 40123" gives "40123", as the prefix is 10 characters long.
                port = l.substr(10);
                return std::nullopt;
            }
            if (l.rfind("cannot listen", 0) == 0) e2e::fail("server: " + l);
        }
        return "no word from the server";
    });
    port_ = static_cast<std::uint16_t>(std::stoul(port));
}

ServePeer::~ServePeer() {
    close(to_);
    const auto until = std::chrono::steady_clock::now() + 2s;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    reader_.join(); // the pipe's write end went with the server
    close(from_);
}

void ServePeer::read_lines() {
    std::string partial;
    char buf[4096];
    for (ssize_t n; (n = read(from_, buf, sizeof buf)) > 0;) {
        // A read can end mid-line; the tail stays in partial until its newline arrives.
        partial.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
    }
}

std::vector<std::string> ServePeer::lines() const {
    std::lock_guard<std::mutex> g(lock_);
    return lines_;
}

bool ServePeer::said(const std::string& line) const {
    // "closed" matches "closed" and "closed early", but not "closedown".
    for (const auto& l : lines())
        if (l == line || l.rfind(line + " ", 0) == 0) return true;
    return false;
}

e2e::Effect ServePeer::says(std::string line) const {
    // The effect holds this, so it must not outlive the ServePeer.
    return [this, line]() -> std::optional<std::string> {
        if (said(line)) return std::nullopt;
        return "the server has not said \"" + line + "\"";
    };
}

void ServePeer::burst() {
    static constexpr char line[] = "burst\n";
    // Needs SIGPIPE ignored, as main does; otherwise writing to a server that is gone kills the
    // run instead of returning -1.
    if (write(to_, line, sizeof line - 1) < 0) e2e::fail("the server's input is closed");
}

} // namespace hostile_gl
