#pragma once
// Windows only: the system's own text for an error code (GetLastError, WSAGetLastError), as one
// UTF-8 line without the trailing line break; "error N" when the system has none.
#ifdef _WIN32

#include <string>

namespace engine {

std::string win32_error_text(unsigned long code);

} // namespace engine

#endif
