/*
 * Asks Windows for the system text of an error code and returns it as UTF-8 on one line, or "error
 * N" when there is none.
 */
#include "engine/platform/win32_error.hpp"

#include "engine/platform/utf8_path.hpp"

#include <windows.h>

namespace engine {

std::string win32_error_text(unsigned long code) {
    wchar_t* text = nullptr;
    // Here the system allocates the buffer and stores its address in `text`, hence the cast and
    // the LocalFree.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) return "error " + std::to_string(code);
    std::wstring line(text, n);
    LocalFree(text);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' ' ||
                             line.back() == L'.'))
        line.pop_back();
    return path_to_utf8(std::filesystem::path(line));
}

} // namespace engine
