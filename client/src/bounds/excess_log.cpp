/*
 * Passes a warning to the log once per kind: the kind's flag is set first, and later calls with
 * that kind return early.
 */
#include "bounds/excess_log.hpp"

#include "engine/log/log.hpp"

namespace client::bounds {

void log_excess(ExcessLog& log, Excess kind, std::string_view text) {
    bool& done = log.logged[static_cast<std::size_t>(kind)];
    if (done) return;
    done = true;
    engine::log::warn("bounds", text);
}

void log_excess(engine::World& world, Excess kind, std::string_view text) {
    log_excess(world.init_resource<ExcessLog>(), kind, text);
}

} // namespace client::bounds
