#pragma once
// The running executable's own path, from the operating system (Linux: /proc/self/exe; Windows:
// the module file name). Empty when the system cannot tell.
//
//   const std::filesystem::path assets = engine::executable_path().parent_path() / "assets";

#include <filesystem>

namespace engine {

std::filesystem::path executable_path();

} // namespace engine
