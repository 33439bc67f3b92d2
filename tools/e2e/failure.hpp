#pragma once
// How the end-to-end run stops: a failure with its reason, thrown to main, which reports it;
// the guards of the started programs stop them on the way out.

#include <cstdio>
#include <string>

namespace e2e {

struct Failure {
    std::string what;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw Failure{what};
}

inline void log(const std::string& line) {
    std::printf("e2e: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace e2e
