// brimlow-hostile [case...]: runs each hostile-server case (all of them without arguments) in a
// child process of its own and prints, per case, the child's peak resident memory, the longest
// frame in CPU time, the heap growth the allocator reports, and how the client came out of it.
// Run by hand from the build folder; the goals are peak RSS <= 600 MB and no frame over 250 ms.
// A child is limited to BRIMLOW_HOSTILE_AS_MB of address space (default 6144) so a client
// without bounds dies instead of taking the machine's memory.

#include "devserver/hostile_run.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

double mib(std::int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The child: runs the case and prints its line but the peak RSS, which the parent adds.
[[noreturn]] void run_child(const devserver::HostileCase& c, int out_fd) {
    const char* limit = std::getenv("BRIMLOW_HOSTILE_AS_MB");
    const rlim_t mb = limit ? std::strtoull(limit, nullptr, 10) : 6144;
    const rlimit as{mb << 20, mb << 20};
    setrlimit(RLIMIT_AS, &as);
    const auto o = devserver::run_hostile_case(c, {.asset_root = BRIMLOW_ASSET_DIR});
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%8.1f ms  %9.1f MiB  %9.1f MiB  %6d  %-9s %s",
                                o.longest_frame_cpu * 1e3,
                                o.peak_heap_growth ? mib(*o.peak_heap_growth) : -1.0,
                                o.final_heap_growth ? mib(*o.final_heap_growth) : -1.0, o.frames,
                                !o.reached_screen   ? "no-screen"
                                : o.marker_applied  ? "applied"
                                : o.connection_kept ? "timeout"
                                                    : "dropped",
                                o.notice.substr(0, 40).c_str());
    if (write(out_fd, line, static_cast<std::size_t>(n)) < 0) _exit(3);
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> wanted(argv + 1, argv + argc);
    std::printf("%-22s %10s %12s %12s %12s %7s  %s\n", "case", "peak RSS", "longest frame",
                "peak heap+", "final heap+", "frames", "outcome / notice");
    for (const auto& c : devserver::hostile_cases()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end())
            continue;
        std::fflush(stdout);
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            run_child(c, fds[1]);
        }
        close(fds[1]);
        std::string line;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            line.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (line.empty())
            line = WIFSIGNALED(status) ? "died by signal " + std::to_string(WTERMSIG(status))
                                       : "failed, exit " + std::to_string(WEXITSTATUS(status));
        std::printf("%-22s %7.0f MB  %s\n", std::string(c.name).c_str(),
                    static_cast<double>(usage.ru_maxrss) / 1024.0, line.c_str());
    }
    return 0;
}
