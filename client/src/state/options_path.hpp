#pragma once
// Where "options.json" is read and written. A resource so tests can point it at a temporary
// folder; the game keeps the default, the working directory's file.

#include "state/options.hpp"

#include <filesystem>

namespace client::state {

struct OptionsPath {
    std::filesystem::path file{options_file_name};
};

} // namespace client::state
