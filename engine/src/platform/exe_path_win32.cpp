#include "engine/platform/exe_path.hpp"

#include <windows.h>

#include <string>

namespace engine {

std::filesystem::path executable_path() {
    // The wide module name keeps every character of the folder, whatever the code page.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) {
            name.resize(n);
            return std::filesystem::path(name);
        }
        if (name.size() >= 32768) return {}; // longer than any Windows path
        name.resize(name.size() * 2);
    }
}

} // namespace engine
