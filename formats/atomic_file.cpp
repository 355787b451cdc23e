// Atomic replacement of a file through a new file beside it.
#include "formats/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <system_error>

#include "formats/safe_file.h"

namespace formats {

namespace fs = std::filesystem;

// Abandoning the object before a successful commit() removes its new file; after either outcome of
// commit() fd is -1 and nothing is left to do.
ReplacementFile::~ReplacementFile() {
    discard();
}

ReplacementFile::Opened ReplacementFile::open(const fs::path& target, LinkTrust trust) {
    discard();
    if (!resolveLinks(target, resolved, trust)) return Opened::Failed;
    struct stat info {};
    // A failing lstat, as for a target that does not exist yet, is no error here: the new file is
    // then simply made.
    if (::lstat(resolved.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return Opened::NotARegularFile;
    }
    // The new file shares the target's folder because rename cannot move a file from one file
    // system to another.
    fd = createUniqueFile(resolved.parent_path(), kNamePrefix, "", temporary);
    return fd >= 0 ? Opened::Ready : Opened::Failed;
}

bool ReplacementFile::commit() {
    if (fd < 0) return false;
    // Permissions and contents are settled before the rename, so the name never leads to a file
    // whose bytes are not on disk yet.
    bool good = matchReplacedFile(fd, resolved) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even when an earlier step failed.
    good = ::close(fd) == 0 && good;
    fd = -1;
    good = good && std::rename(temporary.c_str(), resolved.c_str()) == 0;
    if (!good) {
        ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    temporary.clear();
    syncFolder(resolved.parent_path());
    return true;
}

void ReplacementFile::discard() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
    temporary.clear();
}

bool replaceFileAtomically(const fs::path& path, const std::function<bool(std::ostream&)>& write) {
    // Collecting the text in memory first means that a failing write creates neither folder nor
    // file.
    std::ostringstream text;
    if (!write(text)) return false;
    return replaceFileAtomically(path, text.str());
}

bool replaceFileAtomically(const fs::path& path, const std::string& text, LinkTrust trust) {
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    if (error) return false;
    ReplacementFile file;
    if (file.open(path, trust) != ReplacementFile::Opened::Ready) return false;
    // Returning here leaves the removal of the partly written file to the destructor.
    if (!writeAll(file.descriptor(), text.data(), text.size())) return false;
    return file.commit();
}

}  // namespace formats
