#include "engine/platform/files.hpp"

#include "platform/files_common.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {
namespace {

std::string errno_text(int err) {
    return std::system_category().message(err);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FileRead read_file(const std::filesystem::path& path) {
    // Non-blocking open: a named pipe without a writer must not hold the caller up.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) return {std::nullopt, errno_text(errno)};
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return {std::nullopt, errno_text(errno)};
    if (!S_ISREG(st.st_mode)) return {std::nullopt, "not a regular file"};
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(f.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, errno_text(errno)};
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return {std::move(bytes), {}};
}

FileWrite replace_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = follow_symlinks(path);
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return {false, "not a regular file"};
        // Marked read-only: kept, even for a user (root) whom the system would let write.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return {false, "read-only file"};
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return {false, errno_text(errno)};
    }

    // mkstemp creates the name exclusively (O_EXCL), so a planted file or link there is never
    // opened; the unique name also steps around temporaries a crash left behind.
    std::string temp =
        (target.parent_path() / (target.filename().native() + ".tmp.XXXXXX")).native();
    Fd f{::mkstemp(temp.data())};
    if (f.fd < 0) return {false, errno_text(errno)};
    const auto fail = [&](int err) {
        ::unlink(temp.c_str());
        return FileWrite{false, errno_text(err)};
    };
    if (!write_all(f.fd, bytes)) return fail(errno ? errno : EIO);
    if (::fchmod(f.fd, mode) != 0) return fail(errno);
    // On disk before the rename, so a power loss cannot leave the new name with no bytes.
    if (::fsync(f.fd) != 0) return fail(errno);
    if (::close(std::exchange(f.fd, -1)) != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    detail::remove_stale_temporaries(target);
    return {true, {}};
}

} // namespace engine
