#include "engine/log/log.hpp"

#include <cstdio>

namespace engine::log {

// Info and more severe lines pass; a configurable filter comes with the log plugin.
bool enabled(Level level, std::string_view) {
    return level <= Level::Info;
}

void write(Level level, std::string_view module, std::string_view message) {
    if (!enabled(level, module)) return;
    static constexpr const char* names[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    std::fprintf(stderr, "%s %.*s: %.*s\n", names[static_cast<int>(level)],
                 static_cast<int>(module.size()), module.data(), static_cast<int>(message.size()),
                 message.data());
}

} // namespace engine::log
