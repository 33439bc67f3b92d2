// brimlow-devserver [port] [--seed N] [--record FILE]: the development server on 127.0.0.1
// (port 25000 by default), for playing locally and for end-to-end runs. --seed fixes the
// world's random draws (mob homes, wandering, damage and loot); --record writes one line per
// request received, with what the server did about it. Stops on Ctrl+C or SIGTERM.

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

template <class T>
bool parse_number(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

int usage() {
    std::fprintf(stderr, "usage: brimlow-devserver [port] [--seed N] [--record FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 25000;
    devserver::ServerConfig config;
    bool port_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            if (!parse_number(argv[++i], config.seed)) return usage();
        } else if (arg == "--record" && i + 1 < argc) {
            config.record = argv[++i];
        } else if (!port_given && parse_number(arg, port)) {
            port_given = true;
        } else {
            return usage();
        }
    }
    auto server = devserver::GameServer::start(port, config);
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
