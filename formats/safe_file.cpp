// Exclusive creation, links followed as the kernel would, private folders and own files.
#include "formats/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <vector>

#include "formats/bounded_file.h"

namespace formats {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows for one name.
constexpr int kMaxLinkHops = 40;
constexpr int kUniqueAttempts = 100;
constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Stands in when /proc gives no answer: new files then get 0666 & ~022 = 0644.
constexpr mode_t kUsualUmask = 022;

// The kernel's rule for links in shared folders: in a sticky folder everyone may write into, a
// link is followed only when it is the follower's own or the folder owner's.
bool kernelWouldFollow(const fs::path& link, const struct stat& linkInfo) {
    // One's own link is followed in any folder, so the folder is examined only for other people's
    // links.
    if (linkInfo.st_uid == ::geteuid()) return true;
    const fs::path parent = link.has_parent_path() ? link.parent_path() : fs::path(".");
    struct stat folder {};
    // A folder that cannot be examined counts as a refusal.
    if (::stat(parent.c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || folder.st_uid == linkInfo.st_uid;
}

// Stricter than kernelWouldFollow: the folder plays no part, and another user's link is refused
// even where the kernel would follow it.
bool ownOrRootLink(const struct stat& linkInfo) {
    return linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == 0;
}

// The target a link names, or false when it cannot be read.
bool readLinkText(const fs::path& link, std::string& text) {
    text.assign(PATH_MAX, '\0');
    const ssize_t size = ::readlink(link.c_str(), text.data(), text.size());
    // readlink cuts a long target without an error and adds no terminator, so a completely filled
    // buffer is taken as cut and refused.
    if (size <= 0 || static_cast<std::size_t>(size) >= text.size()) return false;
    text.resize(static_cast<std::size_t>(size));
    return true;
}

// The umask without changing it (umask() itself would, for a moment, for every thread).
mode_t processUmask() {
    std::string status;
    if (!readFileHead("/proc/self/status", 4096, status)) return kUsualUmask;
    // The newline ties the match to the start of a line; the 7 added below is the length of this
    // search text.
    const std::size_t at = status.find("\nUmask:");
    if (at == std::string::npos) return kUsualUmask;
    mode_t mask = 0;
    std::size_t digit = status.find_first_of("01234567", at + 7);
    if (digit == std::string::npos) return kUsualUmask;
    // Each octal digit shifts the earlier ones up by three bits: "0022" goes 0, 0, 2, 18, which is
    // 022.
    for (; digit < status.size() && status[digit] >= '0' && status[digit] <= '7'; ++digit)
        mask = (mask << 3) | mode_t(status[digit] - '0');
    return mask & 0777;
}

}  // namespace

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On false, part
// of the bytes may already be written.
bool writeAll(int fd, const void* bytes, std::size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t done = ::write(fd, at, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

// Copies from the current offset of in to that of out, and rewinds neither. A failure can leave
// out partly filled.
bool copyContents(int in, int out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
}

bool resolveLinks(const fs::path& target, fs::path& resolved, LinkTrust trust) {
    fs::path current = target;
    // One pass more than the links allowed: after 40 links, the last pass is the one that finds
    // the target is no link.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        // A name that does not exist also ends the walk with success, so a file yet to be created
        // resolves, even through a dangling link.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = current;
            return true;
        }
        const bool followed =
            trust == LinkTrust::OwnOrRoot ? ownOrRootLink(info) : kernelWouldFollow(current, info);
        if (!followed) return false;
        std::string link;
        if (!readLinkText(current, link)) return false;
        const fs::path next(link);
        // A relative target starts from the link's own folder: a link a/b naming c leads to a/c.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return false;
}

// Walks the path one part at a time from the root, checking the owner of each link met, in the
// folders as well as at the end. A relative path is refused.
bool linksAlongAreTrusted(const fs::path& path) {
    // The parts still to walk, the next one last; a link's target takes its place.
    std::vector<fs::path> pending;
    // Pushed in reverse so that the next part is at the back: a/b is stored as b, a. Root and
    // empty parts are dropped.
    const auto push = [&pending](const fs::path& parts) {
        std::vector<fs::path> named(parts.begin(), parts.end());
        for (auto part = named.rbegin(); part != named.rend(); ++part) {
            if (!part->empty() && *part != "/") pending.push_back(*part);
        }
    };
    if (!path.is_absolute()) return false;
    push(path);
    fs::path reached = "/";
    int hops = 0;
    while (!pending.empty()) {
        const fs::path part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            reached = reached.parent_path();  // reached holds no link: its parent is real
            continue;
        }
        const fs::path next = reached / part;
        struct stat info {};
        // From a missing part onward there are no links to check, so the walk succeeds; any other
        // error refuses the path.
        if (::lstat(next.c_str(), &info) != 0) return errno == ENOENT;
        if (S_ISLNK(info.st_mode)) {
            std::string link;
            // Hops are counted over the whole path, which also ends a loop of links.
            if (!ownOrRootLink(info) || ++hops > kMaxLinkHops || !readLinkText(next, link))
                return false;
            const fs::path target(link);
            // For a relative target reached stays as it is: it is still the folder holding the
            // link.
            if (target.is_absolute()) reached = "/";
            push(target);
            continue;
        }
        // With parts still to come, this one has to be a folder.
        if (!pending.empty() && !S_ISDIR(info.st_mode)) return false;
        reached = next;
    }
    return true;
}

// Returns an open descriptor that the caller must close, or -1; made is set only on success.
int createUniqueFile(const fs::path& folder, const std::string& prefix, const std::string& suffix,
                     fs::path& made) {
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
        unsigned char random[6];
        const ssize_t got = ::getrandom(random, sizeof random, 0);
        // An interrupted call uses up one attempt.
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof random)) return -1;
        std::string name = prefix;
        // Six bytes give six letters; the modulus is 62, leaving out the terminator: byte 200
        // gives index 14, "O".
        for (const unsigned char byte : random)
            name += kNameLetters[byte % (sizeof kNameLetters - 1)];
        name += suffix;
        const fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
        // O_EXCL refuses any name that exists, a link to anywhere included.
        const int fd = ::open(candidate.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            made = candidate;
            return fd;
        }
        // Only a taken name is worth another try; other errors would meet the next name too.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool matchReplacedFile(int fd, const fs::path& replaced) {
    struct stat info {};
    // With no regular file to match, the new one gets the permissions an ordinary creation would
    // give. They are set explicitly because fchmod does not apply the umask.
    if (::stat(replaced.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return ::fchmod(fd, 0666 & ~processUmask()) == 0;
    }
    // Before the permissions, which a change of owner may clear; refused unless allowed.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        (void)::fchown(fd, info.st_uid, info.st_gid);
    }
    // The mask drops the set-user, set-group and sticky bits.
    return ::fchmod(fd, info.st_mode & 0777) == 0;
}

// Flushes the folder's entries, so that a rename or creation in it survives a crash. Failures are
// not reported.
void syncFolder(const fs::path& folder) {
    const fs::path name = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool makePrivateFolder(const fs::path& folder) {
    std::error_code error;
    // Parents get the default permissions; only the last folder is made private. The error is
    // ignored because mkdir then fails by itself.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // A folder that already existed must pass the same checks: one open to others is refused, not
    // tightened.
    const int fd = openPrivateFolder(folder);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int openPrivateFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    // Checked on the descriptor, so the answer holds for the very folder returned. Mode 0750
    // leaves 050 under the mask and is refused.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int openOwnRegularFile(int folder, const std::string& name, int flags) {
    // A slash would let the name lead out of the folder.
    if (name.empty() || name.find('/') != std::string::npos) return -1;
    struct stat named {};
    // Looked at before opening, since merely opening a device or a pipe can have effects.
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the name since the check.
    const int fd =
        ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Device and inode must equal those seen before the open, so a file swapped in between is
    // refused.
    struct stat opened {};
    // One name only: a hard link to a file elsewhere is not a file this program left here.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
        opened.st_nlink != 1 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace formats
