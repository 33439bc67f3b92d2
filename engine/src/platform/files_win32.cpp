#include "engine/platform/files.hpp"

#include "platform/files_common.hpp"

#include "engine/platform/win32_error.hpp"

#include <windows.h>

#include <algorithm>
#include <random>
#include <utility>

namespace engine {
namespace {

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(Handle&& other) noexcept : h(std::exchange(other.h, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

std::string last_error() {
    return win32_error_text(GetLastError());
}

bool write_all(HANDLE h, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

// A new file with a unique name beside `target`, created exclusively (CREATE_NEW never opens
// what is already there, link or not).
std::pair<Handle, std::filesystem::path> create_temp(const std::filesystem::path& target) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long r = (static_cast<unsigned long long>(rd()) << 32) | rd();
        std::filesystem::path temp = target;
        temp += L".tmp." + std::to_wstring(r);
        Handle h{CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (h.h != INVALID_HANDLE_VALUE) return {std::move(h), std::move(temp)};
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
    }
    return {Handle{}, std::filesystem::path{}};
}

} // namespace

FileRead read_file(const std::filesystem::path& path) {
    // A folder cannot be opened this way, and what opens but is no disk file (a pipe, a console,
    // a device) is refused before any read could wait on it.
    Handle f{CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) return {std::nullopt, last_error()};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(f.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(f.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {std::nullopt, "not a regular file"};
    std::string bytes;
    bytes.reserve((static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    char chunk[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(f.h, chunk, sizeof chunk, &n, nullptr)) return {std::nullopt, last_error()};
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return {std::move(bytes), {}};
}

FileWrite replace_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = follow_symlinks(path);
    const DWORD attrs = GetFileAttributesW(target.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return {false, "not a regular file"};
        if ((attrs & FILE_ATTRIBUTE_READONLY) != 0) return {false, "read-only file"};
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return {false, last_error()};
    }

    auto [f, temp] = create_temp(target);
    if (f.h == INVALID_HANDLE_VALUE) return {false, last_error()};
    const auto fail = [&temp = temp](std::string why) {
        DeleteFileW(temp.c_str());
        return FileWrite{false, std::move(why)};
    };
    if (!write_all(f.h, bytes)) return fail(last_error());
    // On disk before the rename, so a power loss cannot leave the new name with no bytes.
    if (!FlushFileBuffers(f.h)) return fail(last_error());
    CloseHandle(std::exchange(f.h, INVALID_HANDLE_VALUE));
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(last_error());
    detail::remove_stale_temporaries(target);
    return {true, {}};
}

} // namespace engine
