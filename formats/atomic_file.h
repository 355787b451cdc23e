// Replacing a file so that it is either the old one or the complete new one: the text is written
// into a new file beside it, made durable and renamed over it only once every byte is written. A
// failed write leaves the old file as it was and removes the new one. The new file gets a name no
// file had (.kelo-XXXXXX) and is never opened through a link; a target that is a link keeps it,
// and the file it leads to is the one replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "formats/safe_file.h"

namespace formats {

class ReplacementFile {
public:
    enum class Opened { Ready, NotARegularFile, Failed };

    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Follows target's links to the file they lead to and makes the new file in its folder.
    // NotARegularFile when something other than a regular file (a device, a pipe, a folder) is
    // there: it is never replaced.
    Opened open(const std::filesystem::path& target, LinkTrust trust = LinkTrust::AsTheKernel);
    int descriptor() const { return fd; }
    // Where the new file goes: the target, or where its links lead.
    const std::filesystem::path& destination() const { return resolved; }
    // Gives the new file the permissions (and, as root, the owner) of the one it replaces, or
    // those of a new file, makes it durable and renames it over the destination; false, with the
    // new file removed, on any error.
    bool commit();
    // Removes the new file.
    void discard();

    static constexpr const char* kNamePrefix = ".kelo-";

private:
    int fd = -1;
    std::filesystem::path temporary;
    std::filesystem::path resolved;
};

// write fills the stream and says whether it succeeded; the folder is made when missing.
bool replaceFileAtomically(const std::filesystem::path& path,
                           const std::function<bool(std::ostream&)>& write);

// The same for a text already in memory.
bool replaceFileAtomically(const std::filesystem::path& path, const std::string& text,
                           LinkTrust trust = LinkTrust::AsTheKernel);

}  // namespace formats
