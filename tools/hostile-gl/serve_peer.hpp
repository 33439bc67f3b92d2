#pragma once
// The hostile server (`brimlow-hostile --serve CASE`) as a child of the run: its progress lines
// are read on a thread of their own, and a line on its standard input asks for the burst.

#include "screen.hpp"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hostile_gl {

class ServePeer {
public:
    // Starts the server for `case_name` on a free port and waits until it listens.
    ServePeer(const std::filesystem::path& exe, const std::string& case_name);
    // Ends the server: its input closes, then TERM, then KILL.
    ~ServePeer();
    ServePeer(const ServePeer&) = delete;
    ServePeer& operator=(const ServePeer&) = delete;

    std::uint16_t port() const { return port_; }
    // True once the server has said `line`, alone or followed by more words.
    bool said(const std::string& line) const;
    // `said` as an effect to wait for.
    e2e::Effect says(std::string line) const;
    // Asks for the burst.
    void burst();
    // Every line so far.
    std::vector<std::string> lines() const;

private:
    void read_lines();

    pid_t pid_ = -1;
    int to_ = -1;   // its standard input
    int from_ = -1; // its standard output
    std::uint16_t port_ = 0;
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    std::thread reader_;
};

} // namespace hostile_gl
