// brimlow-devserver [port]: the development server on 127.0.0.1 (port 25000 by default),
// for playing the pre-game road locally. Stops on Ctrl+C or SIGTERM.

#include "devserver/game_server.hpp"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>

namespace {
volatile std::sig_atomic_t stop_requested = 0;
extern "C" void on_signal(int) {
    stop_requested = 1;
}
} // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 25000;
    if (argc > 1) {
        const std::string_view arg = argv[1];
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), port);
        if (ec != std::errc{} || end != arg.data() + arg.size()) {
            std::fprintf(stderr, "usage: brimlow-devserver [port]\n");
            return 2;
        }
    }
    auto server = devserver::GameServer::start(port);
    if (!server) {
        std::fprintf(stderr, "brimlow-devserver: cannot listen on 127.0.0.1:%u: %s\n",
                     static_cast<unsigned>(port), server.error().c_str());
        return 1;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::printf("brimlow-devserver listening on %s\n", (*server)->address().c_str());
    std::fflush(stdout);
    while (!stop_requested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (*server)->stop();
    return 0;
}
