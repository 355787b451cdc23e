#include "formats/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace formats {

namespace {

// Opens a regular file without ever blocking on a pipe or device; -1 for anything else.
int openRegularFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the end of the file or until limit bytes are in text; false on a read error.
bool readUpTo(int fd, std::size_t limit, std::string& text) {
    text.clear();
    char buffer[65536];
    while (text.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - text.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

bool readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text) {
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    // One byte past the bound tells a file that is too large from one that just fits.
    const bool read = readUpTo(fd, maxBytes + 1, text);
    ::close(fd);
    if (read && text.size() <= maxBytes) return true;
    text.clear();
    return false;
}

bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, std::string& text) {
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    const bool read = readUpTo(fd, maxBytes, text);
    ::close(fd);
    if (!read) text.clear();
    return read;
}

}  // namespace formats
